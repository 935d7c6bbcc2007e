"""The photo sets' boxes. detect/'s labels: a line per part, `class cx cy w h` (YOLO), the box in
fractions of the photo; class 0 is a resistor. valued/ and several/ give the boxes in labels.tsv,
';' between them. A few labels are polygons (`x y x y ...`): each is read as its upright box."""
import math
import os


def upright(values):
    """A box `cx cy w h`, or a polygon `x y x y ...` as its upright box."""
    if len(values) == 4:
        return values
    xs, ys = values[0::2], values[1::2]
    return [(min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2, max(xs) - min(xs), max(ys) - min(ys)]


def parse(text):
    """Boxes written one after another, ';' between them (labels.tsv's `boxes`)."""
    return [upright([float(v) for v in b.split()]) for b in text.split(";") if b.strip()]


def read_parts(path):
    """A labels file's boxes (cx, cy, w, h): the resistors', and the other parts'; none for a file
    that is not there."""
    mine, others = [], []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                r = line.split()
                if len(r) >= 5:
                    (mine if r[0] == "0" else others).append(upright([float(v) for v in r[1:]]))
    return mine, others


def read(path, every_class=False):
    """The resistors' boxes (cx, cy, w, h) of a labels file, or with every_class every part's; none
    for a file that is not there."""
    mine, others = read_parts(path)
    return mine + others if every_class else mine


def beside_every_part(image, parts):
    """A photo with no resistor, from one with: the largest strip of it beside every labelled part
    (each box doubled, for the leads), if at least 160 px each way; else None."""
    if not parts:
        return None
    h, w = image.shape[:2]
    x0 = min((cx - bw) * w for cx, _, bw, _ in parts)
    x1 = max((cx + bw) * w for cx, _, bw, _ in parts)
    y0 = min((cy - bh) * h for _, cy, _, bh in parts)
    y1 = max((cy + bh) * h for _, cy, _, bh in parts)
    strips = [(0, 0, int(max(0, x0)), h), (int(min(w, x1)), 0, w, h),
              (0, 0, w, int(max(0, y0))), (0, int(min(h, y1)), w, h)]
    a, b, c, d = max(strips, key=lambda r: (r[2] - r[0]) * (r[3] - r[1]))
    return image[b:d, a:c] if c - a >= 160 and d - b >= 160 else None


def overlap(box, w, h, x0, y0, x1, y1):
    """Intersection over union of a label's box, in a w x h photo, and the upright box x0 y0 x1 y1 in pixels."""
    bx0, by0, bx1, by1 = ((box[0] - box[2] / 2) * w, (box[1] - box[3] / 2) * h,
                          (box[0] + box[2] / 2) * w, (box[1] + box[3] / 2) * h)
    inter = max(0, min(x1, bx1) - max(x0, bx0)) * max(0, min(y1, by1) - max(y0, by0))
    return inter / ((x1 - x0) * (y1 - y0) + (bx1 - bx0) * (by1 - by0) - inter)


# As photo/reader.cpp cuts the region it reads for a detected part: the box widened by a quarter of
# its longer side on every side, at least 64 px across, within the photo.
REGION_MARGIN = 0.25
LEAST_REGION_SIDE = 64


def region_around(box, w, h):
    """(x0, y0, x1, y1) in pixels of the region the reader reads for a part labelled box (cx, cy, bw, bh
    in fractions of a w x h photo)."""
    cx, cy, bw, bh = box[0] * w, box[1] * h, box[2] * w, box[3] * h
    margin = REGION_MARGIN * max(bw, bh)
    rw, rh = max(bw + 2 * margin, LEAST_REGION_SIDE), max(bh + 2 * margin, LEAST_REGION_SIDE)
    x0, y0 = int(math.floor(cx - rw / 2)), int(math.floor(cy - rh / 2))
    x1, y1 = x0 + int(math.ceil(rw)), y0 + int(math.ceil(rh))
    return max(0, x0), max(0, y0), min(w, x1), min(h, y1)


def cut_parts(photos, rows, folder):
    """Each labelled part of valued/-style rows (file, boxes) cut to the region the reader reads for it,
    written into folder: {written path: (row, part index)}."""
    import cv2  # only here: the rest of this module needs the standard library only
    out = {}
    for row in rows:
        image = cv2.imread(os.path.join(photos, row["file"]))
        if image is None:
            continue
        h, w = image.shape[:2]
        for i, box in enumerate(parse(row["boxes"])):
            x0, y0, x1, y1 = region_around(box, w, h)
            if x1 - x0 < 8 or y1 - y0 < 8:
                continue
            path = os.path.join(folder, f"{os.path.splitext(row['file'])[0]}.part{i}.png")
            cv2.imwrite(path, image[y0:y1, x0:x1])
            out[path] = (row, i)
    return out
