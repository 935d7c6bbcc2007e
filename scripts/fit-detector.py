#!/usr/bin/python3
"""Trains the photo reader's part detector: a small fully convolutional network
that finds every resistor in a photo, from about 40 px long to filling the
frame, several at once, as boxes (CenterNet: a chance per cell that a box's
centre lies there, the box's size and the centre's place in the cell).

    scripts/fit-detector.py [--photos DIR] [--epochs N] [--out FILE.onnx | FILE.inc]
    scripts/fit-detector.py --measure [--photos DIR] [--out FILE.onnx | FILE.inc]
    scripts/fit-detector.py --tune [--photos DIR] [--out FILE.onnx | FILE.inc]

The photo is scaled so its long side is SIDE, laid at the top left of a SIDE
square of mid grey (as photo/network.cpp's answerOnSquare feeds it); the network
gives 5 maps at a quarter of that: the chance of a centre, ln of the box's
width and height in input pixels, and the centre's offset in the cell.

Fitted on detect/, valued/ and several/ (their boxes), with crops/ bodies
pasted at any scale, never on rig/ or closeup/. The series (the shots of one
part or scene, by the name before "_-" or ".rf.") are dealt into 5 folds by
their name's MD5: fold 0 is measured on only, fold 1 chooses the threshold,
folds 2-4 are fitted on (--fit-folds). The photos are seen at every scale
(long side 256-1024), as random crops, as 2x2 mosaics, turned, mirrored, lit
brighter and dimmer, cast warm or cold, blurred and JPEG-spoiled.
--tune prints fold 1's figures at several thresholds; --measure prints fold
0's (and rig/, closeup/, mosaics and backgrounds without a part), run in
OpenCV's dnn as the reader runs it. Written as ONNX, or for a name ending .inc
as the C++ text the reader builds in (photo/model/detector.inc); --also
writes a second copy. About 105 minutes on one core. Needs python3-torch (CPU)
and python3-opencv; seeds are fixed and it runs on one thread, so a rerun
should give the same model (not yet checked by a second run).
"""
import argparse
import os
import statistics
import sys
import time

import numpy as np

try:
    import cv2
    import torch
    from torch import nn
    import torch.nn.functional as F
except ImportError as e:  # Debian: python3-opencv python3-torch
    sys.exit(f"fit-detector: {e}; install python3-opencv and python3-torch")

from photofit import boxes, onnx_file, tsv  # noqa: E402 (beside this script)
from photofit.crops import bodies as crop_bodies, shrink  # noqa: E402
from photofit.folds import fold  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SIDE = 512        # the reader scales every photo to this on its long side
STRIDE = 4        # the output's cell, in input pixels
MAX_PARTS = 32
NMS_IOU = 0.5
THRESHOLD = 0.25  # chosen on fold 1 of the series folds (--tune): the highest that finds 95 % of its parts
KEEP = 768        # photos are held in memory at most this long side
CROPS = (256, 288, 320)
SEED = 29


def labelled(photos, folds):
    """(set, path, resistors, other parts) of the photos in these folds; boxes in fractions."""
    out = []
    d = os.path.join(photos, "detect")
    for name in sorted(os.listdir(os.path.join(d, "images"))):
        if fold(name) in folds:
            mine, others = boxes.read_parts(os.path.join(d, "labels", name.rsplit(".", 1)[0] + ".txt"))
            out.append(("detect", os.path.join(d, "images", name), mine, others))
    for kind in ("valued", "several"):
        for r in tsv.read(os.path.join(photos, kind, "labels.tsv")):
            if fold(r["file"]) in folds:
                out.append((kind, os.path.join(photos, kind, r["file"]), boxes.parse(r["boxes"]), []))
    return out


class Photos:
    """The fitting photos held in memory (long side KEEP at most), boxes in their pixels."""

    def __init__(self, rows):
        self.items = []
        for kind, path, mine, others in rows:
            image = cv2.imread(path)
            if image is None:
                continue
            small = shrink(image, KEEP)
            h, w = small.shape[:2]
            px = lambda bs: np.array([[(cx - bw / 2) * w, (cy - bh / 2) * h, (cx + bw / 2) * w, (cy + bh / 2) * h]
                                      for cx, cy, bw, bh in bs], np.float32).reshape(-1, 4)
            self.items.append((kind, small, px(mine), px(others), max(image.shape[:2])))
        self.by_kind = {}
        for i, it in enumerate(self.items):
            self.by_kind.setdefault(it[0], []).append(i)


def place(canvas, image, x, y):
    """image laid on canvas with its top left at x, y (either may be off the canvas)."""
    H, W = canvas.shape[:2]
    h, w = image.shape[:2]
    a, b = max(0, x), max(0, y)
    c, d = min(W, x + w), min(H, y + h)
    if c > a and d > b:
        canvas[b:d, a:c] = image[b - y:d - y, a - x:c - x]


def scaled_view(item, k, size, rng):
    """The photo scaled so its long side is SIDE*k (as the reader scales it, times k), and a size x
    size window of it (grey beyond the photo), preferring windows about a part; boxes moved along."""
    kind, image, mine, others, _ = item
    h, w = image.shape[:2]
    f = SIDE * k / max(h, w)
    W, H = max(1, round(w * f)), max(1, round(h * f))
    if len(mine) and rng.random() < 0.7:
        b = mine[rng.integers(len(mine))] * f
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        x0 = int(np.clip(cx - rng.uniform(0.15, 0.85) * size, 0, max(0, W - size // 2)))
        y0 = int(np.clip(cy - rng.uniform(0.15, 0.85) * size, 0, max(0, H - size // 2)))
    else:
        x0 = int(rng.integers(0, max(1, W - size + size // 4)))
        y0 = int(rng.integers(0, max(1, H - size + size // 4)))
    # only the part of the photo in the window is scaled
    sx0, sy0 = int(x0 / f), int(y0 / f)
    sx1, sy1 = min(w, int(np.ceil((x0 + size) / f)) + 1), min(h, int(np.ceil((y0 + size) / f)) + 1)
    part = image[sy0:sy1, sx0:sx1]
    pw, ph = max(1, round((sx1 - sx0) * f)), max(1, round((sy1 - sy0) * f))
    part = cv2.resize(part, (pw, ph), interpolation=cv2.INTER_AREA if f < 1 else cv2.INTER_LINEAR)
    fx, fy = pw / (sx1 - sx0), ph / (sy1 - sy0)
    canvas = np.full((size, size, 3), 128, np.uint8)
    ox, oy = round(sx0 * fx) - x0, round(sy0 * fy) - y0
    place(canvas, part, ox, oy)
    move = lambda bs: (bs - [sx0, sy0, sx0, sy0]) * [fx, fy, fx, fy] + [ox, oy, ox, oy]
    return canvas, move(mine), move(others)


def mosaic(photos, size, rng):
    """Four photos, each scaled into a quarter of a SIDE square (as a 2x2 mosaic of photos is
    scaled to SIDE), and a window of it."""
    full = np.full((SIDE, SIDE, 3), 128, np.uint8)
    mine, others = [], []
    q = SIDE // 2
    for i in range(4):
        kind, image, m, o, _ = photos.items[rng.integers(len(photos.items))]
        h, w = image.shape[:2]
        f = q / max(h, w)
        small = cv2.resize(image, (max(1, round(w * f)), max(1, round(h * f))), interpolation=cv2.INTER_AREA)
        x, y = (i % 2) * q, (i // 2) * q
        place(full, small, x, y)
        mine.append(m * f + [x, y, x, y])
        others.append(o * f + [x, y, x, y])
    mine, others = np.concatenate(mine), np.concatenate(others)
    x0, y0 = int(rng.integers(0, SIDE - size + 1)), int(rng.integers(0, SIDE - size + 1))
    return (full[y0:y0 + size, x0:x0 + size].copy(), mine - [x0, y0, x0, y0], others - [x0, y0, x0, y0])


def paste(canvas, mine, crops, rng):
    """A crops/ body laid on the window, turned by quarters, 25-300 px long; its box is a part."""
    image, box = crops[rng.integers(len(crops))]
    length = np.exp(rng.uniform(np.log(25), np.log(300)))
    s = length / (box[2] - box[0])
    h, w = image.shape[:2]
    image = cv2.resize(image, (max(2, round(w * s)), max(2, round(h * s))),
                       interpolation=cv2.INTER_AREA if s < 1 else cv2.INTER_LINEAR)
    s = (image.shape[1] / w, image.shape[0] / h)
    x0, y0, x1, y1 = box[0] * s[0], box[1] * s[1], box[2] * s[0], box[3] * s[1]
    # cut to the body and a little around it, with a soft edge
    h, w = image.shape[:2]
    m = 0.35 * (y1 - y0)
    a, b, c, d = int(max(0, x0 - m)), int(max(0, y0 - m)), int(min(w, x1 + m)), int(min(h, y1 + m))
    image = image[b:d, a:c]
    x0, y0, x1, y1 = x0 - a, y0 - b, x1 - a, y1 - b
    if rng.random() < 0.5:
        image = np.rot90(image).copy()
        x0, y0, x1, y1 = y0, image.shape[0] - x1, y1, image.shape[0] - x0
    h, w = image.shape[:2]
    size = canvas.shape[0]
    px, py = int(rng.integers(-w // 4, size - w + w // 4 + 1)), int(rng.integers(-h // 4, size - h + h // 4 + 1))
    alpha = np.zeros((h, w), np.float32)
    e = max(1, min(h, w) // 8)
    alpha[e:h - e, e:w - e] = 1
    alpha = cv2.GaussianBlur(alpha, (0, 0), e / 2 + 0.5)[..., None]
    under = np.full((h, w, 3), 128, np.uint8)
    a, b = max(0, px), max(0, py)
    c, d = min(size, px + w), min(size, py + h)
    if c <= a or d <= b:
        return canvas, mine
    under[b - py:d - py, a - px:c - px] = canvas[b:d, a:c]
    mixed = (image * alpha + under * (1 - alpha)).astype(np.uint8)
    place(canvas, mixed, px, py)
    new = np.array([[x0 + px, y0 + py, x1 + px, y1 + py]], np.float32)
    # a part the body covers is gone
    keep = [b for b in mine if overlap_share(b, new[0]) < 0.5]
    return canvas, np.concatenate([np.array(keep, np.float32).reshape(-1, 4), new])


def overlap_share(b, over):
    """How much of box b lies under box over."""
    iw = max(0, min(b[2], over[2]) - max(b[0], over[0]))
    ih = max(0, min(b[3], over[3]) - max(b[1], over[1]))
    return iw * ih / max(1e-6, (b[2] - b[0]) * (b[3] - b[1]))


def turn(canvas, bs, k, flip):
    """The window turned k quarters anticlockwise (np.rot90) and mirrored; boxes along."""
    n = canvas.shape[0]
    for _ in range(k):
        canvas = np.rot90(canvas)
        bs = np.stack([bs[:, 1], n - bs[:, 2], bs[:, 3], n - bs[:, 0]], 1) if len(bs) else bs
    if flip:
        canvas = canvas[:, ::-1]
        bs = np.stack([n - bs[:, 2], bs[:, 1], n - bs[:, 0], bs[:, 3]], 1) if len(bs) else bs
    return np.ascontiguousarray(canvas), bs


def targets(mine, others, size):
    """Per cell: the centre heat (Gaussian about each part's centre cell), the weight of the heat's
    loss (0 about other parts and parts mostly cut off), and per part its centre cell, ln size, offset."""
    n = size // STRIDE
    heat = np.zeros((n, n), np.float32)
    weight = np.ones((n, n), np.float32)
    ys, xs = np.mgrid[0:n, 0:n].astype(np.float32)
    reg = []
    for b in others:
        a, c = np.clip([b[0], b[2]], 0, size) / STRIDE
        d, e = np.clip([b[1], b[3]], 0, size) / STRIDE
        weight[int(d):int(np.ceil(e)), int(a):int(np.ceil(c))] = 0
    for b in mine:
        cut = np.clip(b, 0, size)
        bw, bh = cut[2] - cut[0], cut[3] - cut[1]
        if bw <= 1 or bh <= 1:
            continue
        whole = (b[2] - b[0]) * (b[3] - b[1])
        if bw * bh < 0.6 * whole or min(bw, bh) < 3:
            # too little of it shows to say where its centre is, or too small to matter
            weight[int(cut[1] / STRIDE):int(np.ceil(cut[3] / STRIDE)), int(cut[0] / STRIDE):int(np.ceil(cut[2] / STRIDE))] = 0
            continue
        cx, cy = (cut[0] + cut[2]) / 2 / STRIDE, (cut[1] + cut[3]) / 2 / STRIDE
        col, row = min(n - 1, int(cx)), min(n - 1, int(cy))
        sx, sy = max(0.5, 0.54 * bw / STRIDE / 6), max(0.5, 0.54 * bh / STRIDE / 6)
        g = np.exp(-((xs - col) ** 2 / (2 * sx * sx) + (ys - row) ** 2 / (2 * sy * sy)))
        np.maximum(heat, g, out=heat)
        heat[row, col] = 1
        # the size is taught on the cells beside the centre too: a peak one cell off still gives the box
        for r in range(max(0, row - 1), min(n, row + 2)):
            for q in range(max(0, col - 1), min(n, col + 2)):
                reg.append((r * n + q, np.log(bw), np.log(bh), cx - col, cy - row, r == row and q == col))
    return heat, weight, reg


def example(photos, crops, rng, size):
    r = rng.random()
    if r < 0.2:
        canvas, mine, others = mosaic(photos, size, rng)
    else:
        # valued/ is the kind the reader meets most; several/ teaches crowds
        kind = "valued" if r < 0.55 else "several" if r < 0.8 else "detect"
        pool = photos.by_kind.get(kind) or list(range(len(photos.items)))
        item = photos.items[pool[rng.integers(len(pool))]]
        k = float(np.exp(rng.uniform(np.log(0.5), np.log(2.0))))
        canvas, mine, others = scaled_view(item, k, size, rng)
    if crops and rng.random() < 0.25:
        for _ in range(1 + int(rng.integers(2))):
            canvas, mine = paste(canvas, mine, crops, rng)
    k, flip = int(rng.integers(4)), rng.random() < 0.5
    grey = np.all(canvas == 128, axis=2)
    canvas, mine = turn(canvas, mine, k, flip)
    _, others = turn(np.zeros((size, size), np.uint8), others, k, flip)
    grey = turn(grey, np.zeros((0, 4)), k, flip)[0]
    # light: brightness, a colour cast, blur, JPEG
    x = canvas.astype(np.float32) * rng.uniform(0.5, 1.4) * rng.uniform(0.8, 1.2, 3)
    x = np.clip(x, 0, 255).astype(np.uint8)
    if rng.random() < 0.3:
        x = cv2.GaussianBlur(x, (0, 0), rng.uniform(0.5, 1.5))
    if rng.random() < 0.3:
        ok, data = cv2.imencode(".jpg", x, [cv2.IMWRITE_JPEG_QUALITY, int(rng.integers(30, 90))])
        x = cv2.imdecode(data, cv2.IMREAD_COLOR)
    x[grey] = 128  # the pad stays the mid grey the reader pads with
    heat, weight, reg = targets(mine, others, size)
    return (x.transpose(2, 0, 1).astype(np.float32) - 127.5) / 255.0, heat, weight, reg


def conv(i, o, stride=1):
    return nn.Sequential(nn.Conv2d(i, o, 3, stride, 1, bias=False), nn.BatchNorm2d(o), nn.ReLU())


def sep(i, o, stride=1, dilation=1):
    """Depthwise 3x3 then pointwise: a ninth of a full 3x3's work."""
    return nn.Sequential(nn.Conv2d(i, i, 3, stride, dilation, dilation, groups=i, bias=False), nn.BatchNorm2d(i),
                         nn.ReLU(), nn.Conv2d(i, o, 1, bias=False), nn.BatchNorm2d(o), nn.ReLU())


def point(i, o):
    return nn.Sequential(nn.Conv2d(i, o, 1, bias=False), nn.BatchNorm2d(o), nn.ReLU())


class Detector(nn.Module):
    """Strides 2 to 32 down, back up to 4 with the finer maps joined in; 5 maps out.
    forward gives the raw maps (logits for the chances); Exported wraps the sigmoids in."""

    def __init__(self):
        super().__init__()
        self.s4 = nn.Sequential(conv(3, 16, 2), sep(16, 32, 2), sep(32, 32))
        self.s8 = nn.Sequential(sep(32, 64, 2), sep(64, 64))
        self.s16 = nn.Sequential(sep(64, 96, 2), sep(96, 96), sep(96, 96, 1, 2))
        # a part filling the frame needs a view wider than itself
        self.s32 = nn.Sequential(sep(96, 128, 2), sep(128, 128, 1, 2), sep(128, 128, 1, 4))
        self.up = nn.Upsample(scale_factor=2, mode="nearest")
        self.u16 = nn.Sequential(point(128 + 96, 96), sep(96, 96))
        self.u8 = nn.Sequential(point(96 + 64, 64), sep(64, 64))
        self.u4 = nn.Sequential(point(64 + 32, 48), sep(48, 48))
        self.heat = nn.Sequential(sep(48, 32), nn.Conv2d(32, 1, 1))
        self.box = nn.Sequential(sep(48, 32), nn.Conv2d(32, 4, 1))
        nn.init.constant_(self.heat[-1].bias, -2.19)
        nn.init.constant_(self.box[-1].bias, 0.0)
        with torch.no_grad():
            self.box[-1].bias[:2] = float(np.log(60))

    def forward(self, x):
        a = self.s4(x)
        b = self.s8(a)
        c = self.s16(b)
        d = self.s32(c)
        u = self.u16(torch.cat([self.up(d), c], 1))
        u = self.u8(torch.cat([self.up(u), b], 1))
        u = self.u4(torch.cat([self.up(u), a], 1))
        return torch.cat([self.heat(u), self.box(u)], 1)


class Exported(nn.Module):
    def __init__(self, net):
        super().__init__()
        self.net = net

    def forward(self, x):
        y = self.net(x)
        return torch.cat([torch.sigmoid(y[:, :1]), y[:, 1:3], torch.sigmoid(y[:, 3:5])], 1)


def loss_of(out, heat, weight, regs):
    """CenterNet's focal loss on the centres, L1 on ln size and offset at the centre cells."""
    logit = out[:, 0]
    p = torch.sigmoid(logit)
    pos = (heat == 1).float()
    npos = pos.sum().clamp(min=1)
    lp = -F.logsigmoid(logit) * (1 - p) ** 2 * pos
    ln = -F.logsigmoid(-logit) * p ** 2 * (1 - heat) ** 4 * (1 - pos) * weight
    focal = (lp.sum() + ln.sum()) / npos
    idx, size_t, off_t, centre = [], [], [], []
    n = out.shape[2] * out.shape[3]
    for i, reg in enumerate(regs):
        for cell, lw, lh, ox, oy, at_centre in reg:
            idx.append(i * n + cell)
            size_t.append((lw, lh))
            off_t.append((ox, oy))
            centre.append(at_centre)
    if not idx:
        return focal, torch.zeros(()), torch.zeros(())
    idx = torch.tensor(idx)
    centre = torch.tensor(centre)
    flat = out[:, 1:].permute(0, 2, 3, 1).reshape(-1, 4)[idx]
    size_l = (flat[:, :2] - torch.tensor(size_t, dtype=torch.float32)).abs().mean()
    # the offset only means something at the centre's own cell
    off_l = (torch.sigmoid(flat[centre, 2:]) - torch.tensor(off_t, dtype=torch.float32)[centre]).abs().mean()
    return focal, size_l, off_l


# ---- reading the network's maps, as the reader does -------------------------------------------------

def canvas_of(bgr, side=SIDE):
    """The network's input for a photo and the scale from photo to input pixels."""
    h, w = bgr.shape[:2]
    s = side / max(h, w)
    nw, nh = max(1, round(w * s)), max(1, round(h * s))
    canvas = np.full((side, side, 3), 128, np.uint8)
    canvas[:nh, :nw] = cv2.resize(bgr, (nw, nh), interpolation=cv2.INTER_AREA)
    return canvas, s


def iou(a, b):
    iw = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    ih = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    inter = iw * ih
    union = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter
    return inter / union if union > 0 else 0.0


def decode(parts, threshold=THRESHOLD):
    """Boxes (x0, y0, x1, y1, chance) in input pixels from the 5 maps (5 x rows x cols).
    A peak is a cell at or above the threshold that is the most of its 3x3 neighbourhood, the first
    in row-major order winning ties; peaks by falling chance, each dropped if it overlaps a kept box
    by IoU >= NMS_IOU, MAX_PARTS at most."""
    c = parts[0]
    rows, cols = c.shape
    pad = np.full((rows + 2, cols + 2), -1.0, np.float32)
    pad[1:-1, 1:-1] = c
    peak = c >= threshold
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            if dy == 0 and dx == 0:
                continue
            n = pad[1 + dy:1 + dy + rows, 1 + dx:1 + dx + cols]
            # a neighbour earlier in row-major order wins a tie
            peak &= (c > n) if (dy < 0 or (dy == 0 and dx < 0)) else (c >= n)
    rr, cc = np.nonzero(peak)  # row-major
    order = sorted(range(len(rr)), key=lambda i: -c[rr[i], cc[i]])  # stable: ties stay row-major
    kept = []
    for i in order:
        r, q = rr[i], cc[i]
        x, y = (q + parts[3, r, q]) * STRIDE, (r + parts[4, r, q]) * STRIDE
        w, h = np.exp(parts[1, r, q]), np.exp(parts[2, r, q])
        box = (x - w / 2, y - h / 2, x + w / 2, y + h / 2, float(c[r, q]))
        if all(iou(box, k) < NMS_IOU for k in kept):
            kept.append(box)
            if len(kept) == MAX_PARTS:
                break
    return kept


class Torch:
    def __init__(self, net):
        self.net = Exported(net).eval()

    def __call__(self, canvas):
        x = torch.from_numpy(((canvas.transpose(2, 0, 1).astype(np.float32) - 127.5) / 255.0)[None])
        with torch.no_grad():
            return self.net(x)[0].numpy()


class Dnn:
    """The ONNX run in OpenCV's dnn, fed as photo/bodymap.cpp feeds its network."""

    def __init__(self, data):
        self.net = cv2.dnn.readNetFromONNX(data) if isinstance(data, str) else \
            cv2.dnn.readNetFromONNX(np.frombuffer(data, np.uint8))

    def __call__(self, canvas):
        blob = cv2.dnn.blobFromImage(canvas, 1 / 255.0, (0, 0), (127.5, 127.5, 127.5), swapRB=False)
        self.net.setInput(blob, "photo")
        return self.net.forward("parts")[0]


def detect(run, bgr, threshold):
    """Boxes (x0, y0, x1, y1, chance) in the photo's pixels."""
    canvas, s = canvas_of(bgr)
    return [(x0 / s, y0 / s, x1 / s, y1 / s, p) for x0, y0, x1, y1, p in decode(run(canvas), threshold)]


def matched(found, labels):
    """How many labelled boxes a found box matches one to one at IoU >= 0.5, the likeliest first."""
    free = list(range(len(labels)))
    n = 0
    for f in sorted(found, key=lambda b: -b[4]):
        best = max(free, key=lambda j: iou(f, labels[j]), default=None)
        if best is not None and iou(f, labels[best]) >= 0.5:
            free.remove(best)
            n += 1
    return n


def to_pixels(bs, w, h):
    return [((cx - bw / 2) * w, (cy - bh / 2) * h, (cx + bw / 2) * w, (cy + bh / 2) * h) for cx, cy, bw, bh in bs]


def chances(run, rows, mosaics=False):
    """Per photo (or mosaic of four): its labelled boxes in pixels and every box found at the lowest
    threshold tried, so that any threshold can be counted after."""
    out = []
    if mosaics:
        rows = [r for r in rows if r[0] == "valued"]
        for i in range(0, len(rows) - 3, 4):
            tiles = [cv2.imread(r[1]) for r in rows[i:i + 4]]
            q = tiles[0].shape[0]
            if any(t.shape[:2] != (q, q) for t in tiles):
                continue
            big = np.vstack([np.hstack(tiles[:2]), np.hstack(tiles[2:])])
            labels = []
            for j, r in enumerate(rows[i:i + 4]):
                x, y = (j % 2) * q, (j // 2) * q
                labels += [(a + x, b + y, c + x, d + y) for a, b, c, d in to_pixels(r[2], q, q)]
            out.append((labels, detect(run, big, 0.05)))
        return out
    for kind, path, mine, _ in rows:
        bgr = cv2.imread(path)
        h, w = bgr.shape[:2]
        out.append((to_pixels(mine, w, h), detect(run, bgr, 0.05)))
    return out


def count(results, threshold):
    """(labelled parts found, labelled parts, false parts, photos) at this threshold."""
    found = labels = false = 0
    for lab, det in results:
        det = [d for d in det if d[4] >= threshold]
        m = matched(det, lab)
        found += m
        labels += len(lab)
        false += len(det) - m
    return found, labels, false, len(results)


def backgrounds(photos, folds):
    """Photos with no resistor: of each detect/ photo in these folds, the strip beside every part."""
    d = os.path.join(photos, "detect")
    out = []
    for name in sorted(os.listdir(os.path.join(d, "images"))):
        if fold(name) not in folds:
            continue
        image = cv2.imread(os.path.join(d, "images", name))
        if image is None:
            continue
        background = boxes.beside_every_part(image, boxes.read(os.path.join(d, "labels", name.rsplit(".", 1)[0] + ".txt"),
                                                               every_class=True))
        if background is not None:
            out.append(background)
    return out


def table(run, photos, folds, thresholds):
    """Found share and false parts per photo, per set, at each threshold."""
    rows = labelled(photos, folds)
    sets = {k: chances(run, [r for r in rows if r[0] == k]) for k in ("detect", "valued", "several")}
    sets["mosaics of 4 valued/"] = chances(run, rows, mosaics=True)
    pooled = [x for k in ("detect", "valued", "several") for x in sets[k]]
    for t in thresholds:
        print(f"threshold {t:.2f}:")
        for k, res in list(sets.items()) + [("detect+valued+several", pooled)]:
            found, labels, false, n = count(res, t)
            print(f"  {k:24s} {n:4d} photos: found {found}/{labels} ({100 * found / max(1, labels):.1f} %), "
                  f"false {false / max(1, n):.3f} per photo")
        found, labels, false, n = count(pooled, t)
        # the threshold is the one whose finds and false parts balance best (F1)
        print(f"  F1 {2 * found / max(1, labels + found + false):.3f}")
    return sets, pooled


def one_part_sets(run, photos, threshold):
    for kind in ("rig", "closeup"):
        rows = tsv.read(os.path.join(photos, kind, "labels.tsv"))
        counts = [len(detect(run, cv2.imread(os.path.join(photos, kind, r["file"])), threshold)) for r in rows]
        n = len(counts)
        print(f"  {kind:24s} {n:4d} photos: a part found in {sum(c >= 1 for c in counts)} "
              f"({100 * sum(c >= 1 for c in counts) / n:.1f} %), exactly one in {sum(c == 1 for c in counts)}, "
              f"extra parts {sum(max(0, c - 1) for c in counts) / n:.3f} per photo")


def read_model(path):
    if path.endswith(".inc"):
        with open(path) as f:
            return bytes(int(v) for line in f if not line.startswith("//") for v in line.replace(",", " ").split())
    with open(path, "rb") as f:
        return f.read()


def timing(data):
    cv2.setNumThreads(1)
    run = Dnn(data)
    canvas = np.random.default_rng(1).integers(0, 256, (SIDE, SIDE, 3), dtype=np.uint8)
    run(canvas)
    times = []
    for _ in range(20):
        t0 = time.perf_counter()
        run(canvas)
        times.append(1000 * (time.perf_counter() - t0))
    return statistics.median(times)


def measure(args):
    data = read_model(args.out)
    cv2.setNumThreads(1)
    run = Dnn(data)
    print(f"model {args.out}: {len(data)} bytes, forward at {SIDE} in OpenCV dnn, one thread: "
          f"{timing(data):.1f} ms (median of 20)")
    print(f"fold 0 (held out of every choice), threshold {THRESHOLD}:")
    table(run, args.photos, {0}, [THRESHOLD])
    one_part_sets(run, args.photos, THRESHOLD)
    bg = backgrounds(args.photos, {0})
    hit = [len(detect(run, b, THRESHOLD)) for b in bg]
    print(f"  no resistor: {len(bg)} backgrounds cut from fold 0's detect/ photos, {sum(h > 0 for h in hit)} "
          f"with any part found ({sum(hit)} parts)")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--photos", default=os.path.join(ROOT, "..", "shared", "data", "photos"))
    ap.add_argument("--epochs", type=int, default=160)
    ap.add_argument("--steps-per-epoch", type=int, default=60)
    ap.add_argument("--batch", type=int, default=16)
    ap.add_argument("--fit-folds", default="2,3,4")
    ap.add_argument("--out", default=os.path.join(ROOT, "photo", "model", "detector.inc"))
    ap.add_argument("--also", help="write the model here too (ONNX or .inc)")
    ap.add_argument("--snapshots", help="write the model (ONNX and torch's weights) every 5 epochs into this folder")
    ap.add_argument("--measure", action="store_true", help="only measure --out on fold 0")
    ap.add_argument("--tune", action="store_true", help="only count --out's finds on fold 1 at several thresholds")
    args = ap.parse_args()
    torch.set_num_threads(1)
    cv2.setNumThreads(1)
    if args.measure:
        measure(args)
        return 0
    if args.tune:
        table(Dnn(read_model(args.out)), args.photos, {1}, [round(0.1 + 0.05 * i, 2) for i in range(11)])
        return 0
    torch.manual_seed(SEED)
    rng = np.random.default_rng(SEED)
    started = time.time()
    folds = {int(f) for f in args.fit_folds.split(",")}
    assert 0 not in folds
    photos = Photos(labelled(args.photos, folds))
    crops = crop_bodies(os.path.join(args.photos, "crops"))
    print(f"fit-detector: {len(photos.items)} photos of folds {sorted(folds)} "
          f"({', '.join(f'{k} {len(v)}' for k, v in sorted(photos.by_kind.items()))}), {len(crops)} crops "
          f"({time.time() - started:.0f} s)", file=sys.stderr)
    net = Detector()
    print(f"fit-detector: {sum(p.numel() for p in net.parameters())} parameters", file=sys.stderr)
    steps = args.epochs * args.steps_per_epoch
    opt = torch.optim.AdamW(net.parameters(), lr=4e-3, weight_decay=1e-4)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=4e-3, total_steps=steps, pct_start=0.08)
    net.train()
    sums = np.zeros(3)
    for step in range(steps):
        size = CROPS[rng.integers(len(CROPS))]
        xs, heats, weights, regs = zip(*(example(photos, crops, rng, size) for _ in range(args.batch)))
        out = net(torch.from_numpy(np.stack(xs)))
        focal, size_l, off_l = loss_of(out, torch.from_numpy(np.stack(heats)), torch.from_numpy(np.stack(weights)), regs)
        loss = focal + size_l + off_l
        opt.zero_grad()
        loss.backward()
        opt.step()
        sched.step()
        sums += [focal.item(), size_l.item(), off_l.item()]
        if (step + 1) % args.steps_per_epoch == 0:
            sums /= args.steps_per_epoch
            print(f"  epoch {(step + 1) // args.steps_per_epoch}: centres {sums[0]:.3f}, ln size {sums[1]:.3f}, "
                  f"offset {sums[2]:.3f} ({time.time() - started:.0f} s)", file=sys.stderr)
            sums[:] = 0
            if args.snapshots and (step + 1) % (5 * args.steps_per_epoch) == 0:
                onnx_file.write(Exported(net).eval(), torch.zeros(1, 3, SIDE, SIDE), "photo", "parts",
                                os.path.join(args.snapshots, f"epoch{(step + 1) // args.steps_per_epoch}.onnx"),
                                "fit-detector.py", "part detector")
                torch.save(net.state_dict(), os.path.join(args.snapshots, f"epoch{(step + 1) // args.steps_per_epoch}.pt"))
                net.train()
    net.eval()
    size = 0
    for path in [args.out] + ([args.also] if args.also else []):
        size = onnx_file.write(Exported(net).eval(), torch.zeros(1, 3, SIDE, SIDE), "photo", "parts", path,
                               "fit-detector.py", "part detector")
    # the ONNX in OpenCV gives what torch gives
    data = read_model(args.out)
    canvas = np.random.default_rng(2).integers(0, 256, (SIDE, SIDE, 3), dtype=np.uint8)
    diff = np.abs(Dnn(data)(canvas) - Torch(net)(canvas)).max()
    print(f"fit-detector: {size} bytes, OpenCV and torch differ by {diff:.2e} at most, "
          f"{time.time() - started:.0f} s", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
