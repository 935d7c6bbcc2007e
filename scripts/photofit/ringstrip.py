"""The strip the ring reader reads: a part's body and a margin round it, cut along its axis and scaled
to HEIGHT x WIDTH, as photo/ringreader.cpp cuts it. Its length is the chord of the part's box along
the axis through the box's centre; its height a fixed share of that length."""
import math

import numpy as np

HEIGHT, WIDTH = 32, 192
# across the axis, this share of the strip's length: a body is about a third as wide as it is long
ACROSS = 0.4
# cut from the image made smaller first when the strip would sample it coarser than this, so that
# rings of a large photo are averaged, not skipped
COARSEST = 1.5


def chord(w, h, angle):
    """The length of the line at angle (degrees) through the centre of a w x h box, within it."""
    t = math.radians(angle)
    c, s = abs(math.cos(t)), abs(math.sin(t))
    return min(w / c if c > 1e-6 else math.inf, h / s if s > 1e-6 else math.inf)


def shrunk(image, cx, cy, length, f, least=1):
    """The image made f times as large, at least `least` pixels each way, and where a strip centred at
    (cx, cy), length long, then lies: (image, cx, cy, length)."""
    import cv2
    h, w = image.shape[:2]
    nw, nh = max(least, round(w * f)), max(least, round(h * f))
    fx, fy = nw / w, nh / h
    small = cv2.resize(image, (nw, nh), interpolation=cv2.INTER_AREA)
    return small, (cx + 0.5) * fx - 0.5, (cy + 0.5) * fy - 0.5, length * (fx + fy) / 2


def cut(image, cx, cy, angle, length):
    """The strip (HEIGHT x WIDTH x 3, uint8) centred at (cx, cy), its axis at angle, length long."""
    import cv2
    length = max(length, 8.0)
    step = length / WIDTH
    if step > COARSEST:
        image, cx, cy, length = shrunk(image, cx, cy, length, COARSEST / step)
        step = length / WIDTH
    across = length * ACROSS / HEIGHT
    t = math.radians(angle)
    c, s = math.cos(t), math.sin(t)
    # strip pixel (u, v) -> image: the centre of pixel u lies at u + 0.5
    m = np.array([[step * c, -across * s, 0.0], [step * s, across * c, 0.0]])
    m[0, 2] = cx - m[0, 0] * WIDTH / 2 - m[0, 1] * HEIGHT / 2 + (m[0, 0] + m[0, 1]) / 2
    m[1, 2] = cy - m[1, 0] * WIDTH / 2 - m[1, 1] * HEIGHT / 2 + (m[1, 0] + m[1, 1]) / 2
    return cv2.warpAffine(image, m, (WIDTH, HEIGHT), flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP,
                          borderMode=cv2.BORDER_REPLICATE)
