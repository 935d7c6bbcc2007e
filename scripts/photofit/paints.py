"""Paint as it is usually seen (BGR), bodies of the usual kinds, and lights (factors on B, G, R)
from cold to warm and dim to bright: textbook rings on clean bodies, for the colours no photo here
shows under every light."""
PAINTS = {"black": (20, 20, 20), "brown": (20, 50, 110), "red": (30, 30, 200), "orange": (0, 120, 240),
          "yellow": (0, 220, 240), "green": (40, 150, 40), "blue": (200, 80, 20), "violet": (160, 50, 140),
          "gray": (128, 128, 128), "white": (245, 245, 245), "gold": (40, 150, 200), "silver": (190, 190, 190)}
BODIES = [(140, 180, 215), (110, 150, 190), (90, 120, 160), (200, 160, 90), (170, 140, 60)]
LIGHTS = [(1, 1, 1), (0.8, 0.95, 1.1), (1.1, 1.0, 0.85), (1.1, 1.0, 0.8), (0.85, 0.95, 1.15), (0.6, 0.6, 0.6),
          (0.75, 0.85, 0.95), (1.05, 1.05, 1.05)]
