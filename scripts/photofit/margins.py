"""bodies/ photos are close crops: set on a plain margin, as a part lies on a tray, the reader
finds them as it finds a part. Needs OpenCV."""
import os

import cv2


def on_a_margin(image):
    h, w = image.shape[:2]
    return cv2.copyMakeBorder(image, h, h, w // 3, w // 3, cv2.BORDER_CONSTANT, value=(225, 225, 225))


def set_on_margins(files, folder):
    """Each readable photo set on a margin, written to folder under its own name; their paths."""
    out = []
    for f in files:
        image = cv2.imread(f)
        if image is None:
            continue
        path = os.path.join(folder, os.path.basename(f))
        cv2.imwrite(path, on_a_margin(image), [cv2.IMWRITE_JPEG_QUALITY, 95])
        out.append(path)
    return out
