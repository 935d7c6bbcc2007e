"""detect/'s labels: a line per part, `class cx cy w h` (YOLO), the box in fractions of the photo;
class 0 is a resistor."""
import os


def read(path, every_class=False):
    """The resistors' boxes (cx, cy, w, h) of a labels file, or with every_class every part's; none
    for a file that is not there."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        rows = [line.split() for line in f]
    return [[float(v) for v in r[1:5]] for r in rows if len(r) >= 5 and (every_class or r[0] == "0")]


def overlap(box, w, h, x0, y0, x1, y1):
    """Intersection over union of a label's box, in a w x h photo, and the upright box x0 y0 x1 y1 in pixels."""
    bx0, by0, bx1, by1 = ((box[0] - box[2] / 2) * w, (box[1] - box[3] / 2) * h,
                          (box[0] + box[2] / 2) * w, (box[1] + box[3] / 2) * h)
    inter = max(0, min(x1, bx1) - max(x0, bx0)) * max(0, min(y1, by1) - max(y0, by0))
    return inter / ((x1 - x0) * (y1 - y0) + (bx1 - bx0) * (by1 - by0) - inter)
