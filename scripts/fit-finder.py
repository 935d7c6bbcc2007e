#!/usr/bin/python3
"""Trains the photo reader's part finder: a small network that says, for each
spot of a photo scaled to SIDE pixels on its long side, the chance that it is
a resistor's body.

    scripts/fit-finder.py [--photos DIR] [--steps N] [--out FILE.onnx | FILE.inc]
                          [--held-out FILE]

Fitted on detect/ (boxes) and crops/ (bodies pasted onto detect/ photos at any
turn), never on rig/ or closeup/, the photos the reader is measured on. A
fifth of detect/'s series (the shots of one part, by the name before "_-N-")
is held out, so the finder can be measured on photos it never saw; their
names are written to --held-out. A labelled box whose sides are alike holds a
body lying across it, which of its diagonals is not known: inside such a box
the loss says nothing. The photos are seen again and again, turned, mirrored,
scaled, lit brighter and dimmer (x0.5-1.4), cast warm or cold, blurred and
JPEG-spoiled. Written as ONNX, or for a name ending .inc as the C++ text the
reader builds in (photo/model/finder.inc). Needs python3-torch (CPU) and
python3-opencv; the result is the same on every run (fixed seeds, one thread).
"""
import argparse
import os
import sys
import time

import numpy as np

try:
    import cv2
    import torch
    from torch import nn
except ImportError as e:  # Debian: python3-opencv python3-torch
    sys.exit(f"fit-finder: {e}; install python3-opencv and python3-torch")

from photofit import boxes, onnx_file  # noqa: E402 (beside this script)
from photofit.crops import images as crop_images  # noqa: E402
from photofit.folds import fold  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SIDE = 128   # the reader scales every photo to this on its long side (photo/bodymap.cpp)
STRIDE = 4   # the heat map's cell, in input pixels
IGNORE = 2   # a target cell the loss leaves out


def load_detect(folder):
    """(image scaled to 2*SIDE long side, target: 0 background, 1 body, IGNORE unsure) per photo."""
    train, test = [], []
    for name in sorted(os.listdir(os.path.join(folder, "images"))):
        image = cv2.imread(os.path.join(folder, "images", name))
        if image is None:
            continue
        parts = boxes.read(os.path.join(folder, "labels", name.rsplit(".", 1)[0] + ".txt"))
        if fold(name) == 0:
            test.append(name)
            continue
        h, w = image.shape[:2]
        s = 2 * SIDE / max(h, w)
        image = cv2.resize(image, (max(1, round(w * s)), max(1, round(h * s))), interpolation=cv2.INTER_AREA)
        h, w = image.shape[:2]
        target = np.zeros((h, w), np.uint8)
        for cx, cy, bw, bh in parts:
            x0, y0, x1, y1 = (round((cx - bw / 2) * w), round((cy - bh / 2) * h),
                              round((cx + bw / 2) * w), round((cy + bh / 2) * h))
            along, across = max(bw * w, bh * h), max(1.0, min(bw * w, bh * h))
            if along / across >= 2.2:
                # an upright body fills its box but for the rounded ends
                if bw * w >= bh * h:
                    m = round(bh * h * 0.15)
                    target[y0 + m:y1 - m, x0:x1] = np.maximum(target[y0 + m:y1 - m, x0:x1], 1)
                else:
                    m = round(bw * w * 0.15)
                    target[y0:y1, x0 + m:x1 - m] = np.maximum(target[y0:y1, x0 + m:x1 - m], 1)
            else:
                target[y0:y1, x0:x1] = IGNORE
        train.append((image, target))
    return train, test


def paste(image, target, crop, rng):
    """A body from crops/ laid on the photo at any turn and size; its box's middle is the body."""
    h, w = image.shape[:2]
    ch, cw = crop.shape[:2]
    if ch > cw:
        crop = np.rot90(crop).copy()
        ch, cw = cw, ch
    length = rng.uniform(0.15, 0.6) * max(h, w)
    s = length / cw
    crop = cv2.resize(crop, (max(4, round(cw * s)), max(2, round(ch * s))), interpolation=cv2.INTER_AREA)
    ch, cw = crop.shape[:2]
    angle = rng.uniform(0, 180)
    centre = (rng.uniform(0.15, 0.85) * w, rng.uniform(0.15, 0.85) * h)
    m = cv2.getRotationMatrix2D((cw / 2, ch / 2), angle, 1.0)
    m[0, 2] += centre[0] - cw / 2
    m[1, 2] += centre[1] - ch / 2
    cover = cv2.warpAffine(np.full((ch, cw), 255, np.uint8), m, (w, h), flags=cv2.INTER_NEAREST)
    body = np.zeros((ch, cw), np.uint8)
    body[round(ch * 0.18):ch - round(ch * 0.18), round(cw * 0.04):cw - round(cw * 0.04)] = 1
    body = cv2.warpAffine(body, m, (w, h), flags=cv2.INTER_NEAREST)
    laid = cv2.warpAffine(crop, m, (w, h), flags=cv2.INTER_LINEAR)
    out = np.where(cover[..., None] > 0, laid, image)
    t = np.where(cover > 0, body, target)
    return out, t


def example(sample, crops, rng):
    image, target = sample
    if crops and rng.random() < 0.35:
        for _ in range(1 + int(rng.random() < 0.3)):
            image, target = paste(image, target, crops[rng.integers(len(crops))], rng)
    # turns and mirrors
    k = int(rng.integers(4))
    image, target = np.rot90(image, k), np.rot90(target, k)
    if rng.random() < 0.5:
        image, target = image[:, ::-1], target[:, ::-1]
    image, target = np.ascontiguousarray(image), np.ascontiguousarray(target)
    # scaled to the input's long side (give or take), laid at the top left on grey
    h, w = image.shape[:2]
    s = SIDE * rng.uniform(0.75, 1.15) / max(h, w)
    nw, nh = max(8, round(w * s)), max(8, round(h * s))
    image = cv2.resize(image, (nw, nh), interpolation=cv2.INTER_AREA)
    target = cv2.resize(target, (nw, nh), interpolation=cv2.INTER_NEAREST)
    x0 = int(rng.integers(0, max(1, nw - SIDE + 1)))
    y0 = int(rng.integers(0, max(1, nh - SIDE + 1)))
    image, target = image[y0:y0 + SIDE, x0:x0 + SIDE], target[y0:y0 + SIDE, x0:x0 + SIDE]
    canvas = np.full((SIDE, SIDE, 3), 128, np.uint8)
    t = np.zeros((SIDE, SIDE), np.uint8)
    canvas[:image.shape[0], :image.shape[1]] = image
    t[:target.shape[0], :target.shape[1]] = target
    # light: brightness, a colour cast, blur, JPEG
    x = canvas.astype(np.float32) * rng.uniform(0.5, 1.4) * rng.uniform(0.8, 1.2, 3)
    x = np.clip(x, 0, 255).astype(np.uint8)
    if rng.random() < 0.3:
        x = cv2.GaussianBlur(x, (0, 0), rng.uniform(0.5, 1.5))
    if rng.random() < 0.3:
        ok, data = cv2.imencode(".jpg", x, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(30, 90))])
        x = cv2.imdecode(data, cv2.IMREAD_COLOR)
    # the pad stays the mid grey the reader pads with
    x[image.shape[0]:, :] = 128
    x[:, image.shape[1]:] = 128
    # the target per cell: body if most of it is, unsure if any of it is unsure
    cells = t.reshape(SIDE // STRIDE, STRIDE, SIDE // STRIDE, STRIDE)
    body = (cells == 1).mean((1, 3)) >= 0.5
    unsure = (cells == IGNORE).any((1, 3))
    y = np.where(unsure, IGNORE, body.astype(np.uint8))
    return (x.transpose(2, 0, 1).astype(np.float32) - 127.5) / 255.0, y


def block(i, o, stride=1, dilation=1):
    return nn.Sequential(nn.Conv2d(i, o, 3, stride, dilation, dilation, bias=False), nn.BatchNorm2d(o), nn.ReLU())


class Finder(nn.Module):
    def __init__(self):
        super().__init__()
        self.a = nn.Sequential(block(3, 12, 2), block(12, 24, 2), block(24, 24))          # 1/4
        self.b = nn.Sequential(block(24, 32, 2), block(32, 32, 1, 2), block(32, 32, 1, 4))  # 1/8, wide view
        self.up = nn.Upsample(scale_factor=2, mode="nearest")
        self.head = nn.Sequential(nn.Conv2d(56, 16, 1), nn.ReLU(), nn.Conv2d(16, 1, 3, 1, 1))

    def forward(self, x):
        a = self.a(x)
        return self.head(torch.cat([a, self.up(self.b(a))], 1))


def heat(net, bgr):
    """The reader's own way: long side to SIDE, laid top left on grey; chances per cell."""
    h, w = bgr.shape[:2]
    s = SIDE / max(h, w)
    nw, nh = max(1, round(w * s)), max(1, round(h * s))
    canvas = np.full((SIDE, SIDE, 3), 128, np.uint8)
    canvas[:nh, :nw] = cv2.resize(bgr, (nw, nh), interpolation=cv2.INTER_AREA)
    x = torch.from_numpy(((canvas.transpose(2, 0, 1).astype(np.float32) - 127.5) / 255.0)[None])
    with torch.no_grad():
        return torch.sigmoid(net(x))[0, 0].numpy(), s


def found_share(net, folder, names):
    """How often the likeliest heat region's upright box overlaps a labelled body by >= 0.5."""
    found = labelled = 0
    for name in names:
        parts = boxes.read(os.path.join(folder, "labels", name.rsplit(".", 1)[0] + ".txt"))
        if not parts:
            continue
        labelled += 1
        bgr = cv2.imread(os.path.join(folder, "images", name))
        h, w = bgr.shape[:2]
        p, s = heat(net, bgr)
        big = cv2.resize(p, (SIDE, SIDE), interpolation=cv2.INTER_LINEAR)
        n, comp, stats, _ = cv2.connectedComponentsWithStats((big > 0.5).astype(np.uint8))
        if n < 2:
            continue
        best = max(range(1, n), key=lambda i: big[comp == i].sum())
        x, y, bw, bh = stats[best, :4] / s
        found += max(boxes.overlap(b, w, h, x, y, x + bw, y + bh) for b in parts) >= 0.5
    return found, labelled


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--photos", default=os.path.join(ROOT, "..", "shared", "data", "photos"))
    ap.add_argument("--steps", type=int, default=3000)
    ap.add_argument("--batch", type=int, default=24)
    ap.add_argument("--out", default=os.path.join(ROOT, "photo", "model", "finder.inc"))
    ap.add_argument("--held-out", help="write the held-out detect/ photos' names here")
    args = ap.parse_args()
    torch.manual_seed(23)
    torch.set_num_threads(1)
    rng = np.random.default_rng(23)
    started = time.time()
    detect = os.path.join(args.photos, "detect")
    train, test = load_detect(detect)
    crops = crop_images(os.path.join(args.photos, "crops"))
    print(f"fit-finder: {len(train)} detect/ photos to fit on, {len(test)} held out, {len(crops)} crops",
          file=sys.stderr)
    if args.held_out:
        with open(args.held_out, "w") as f:
            f.write("".join(n + "\n" for n in test))
    net = Finder()
    opt = torch.optim.AdamW(net.parameters(), lr=3e-3, weight_decay=1e-4)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=3e-3, total_steps=args.steps, pct_start=0.1)
    loss_fn = nn.BCEWithLogitsLoss(reduction="none", pos_weight=torch.tensor(2.0))
    net.train()
    for step in range(args.steps):
        xs, ys = zip(*(example(train[rng.integers(len(train))], crops, rng) for _ in range(args.batch)))
        x = torch.from_numpy(np.stack(xs))
        y = torch.from_numpy(np.stack(ys).astype(np.int64))
        out = net(x)[:, 0]
        keep = (y != IGNORE).float()
        loss = (loss_fn(out, (y == 1).float()) * keep).sum() / keep.sum().clamp(min=1)
        opt.zero_grad()
        loss.backward()
        opt.step()
        sched.step()
        if step % 250 == 0 or step == args.steps - 1:
            print(f"  step {step}: loss {loss.item():.4f} ({time.time() - started:.0f} s)", file=sys.stderr)
    net.eval()
    found, labelled = found_share(net, detect, test)
    print(f"fit-finder: held-out detect/ photos whose body the network finds alone: {found} of {labelled}",
          file=sys.stderr)
    size = onnx_file.write(net, torch.zeros(1, 3, SIDE, SIDE), "photo", "body", args.out, "fit-finder.py",
                           "part finder")
    print(f"fit-finder: {size} bytes, {time.time() - started:.0f} s", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
