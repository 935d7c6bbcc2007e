"""A strip's rings trading places (scripts/photofit/ringshuffle.py): the sequence it names is the
one the picture shows, gold and silver stay, the caller's strip is left alone, and a ring too near
the strip's end makes no strip rather than an error."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from photofit.rings import COLOURS  # noqa: E402

try:
    import numpy as np
    from photofit.ringshuffle import shuffled
    from photofit.ringstrip import HEIGHT, WIDTH
except ImportError:
    np = None
BODY = (150, 200, 220)
# a distinct BGR for each paint, so that a column names the ring painted there
PAINT = {c: (20 * i, 255 - 20 * i, (90 * i) % 256) for i, c in enumerate(COLOURS)}


def strip_with(rings, ring_width=6):
    """A plain body with a ring of ring_width columns centred on each (column, paint)."""
    strip = np.zeros((HEIGHT, WIDTH, 3), np.uint8)
    strip[:] = BODY
    for column, paint in rings:
        strip[:, column - ring_width // 2:column + ring_width // 2] = PAINT[paint]
    return strip


def along(column):
    """A strip column's place along the strip, in strip lengths from its centre."""
    return (column + 0.5) / WIDTH - 0.5


@unittest.skipIf(np is None, "needs python3-numpy")
class RingsTradePlaces(unittest.TestCase):
    def test_the_sequence_named_is_the_one_shown(self):
        columns = [40, 70, 100, 150]
        paints = ["yellow", "violet", "red", "gold"]
        strip = strip_with(zip(columns, paints))
        before = strip.copy()
        rings = [(along(c), COLOURS.index(p)) for c, p in zip(columns, paints)]
        for seed in range(20):
            got = shuffled(strip, rings, 0.0, 0.0, 1.0, np.random.default_rng(seed))
            self.assertIsNotNone(got)
            out, sequence = got
            self.assertEqual(out.shape, strip.shape)
            self.assertEqual(sorted(sequence[:3]), sorted(COLOURS.index(p) for p in paints[:3]))
            self.assertEqual(sequence[3], COLOURS.index("gold"))
            for column, paint in zip(columns, sequence):
                self.assertEqual(tuple(out[HEIGHT // 2, column]), PAINT[COLOURS[paint]], (seed, column))
        np.testing.assert_array_equal(strip, before)

    def test_no_strip_when_rings_cannot_trade(self):
        red, gold = COLOURS.index("red"), COLOURS.index("gold")
        cases = {
            # 40 columns apart, each ring's window reaches 18 columns each side: the last, at 173.6,
            # lands on column 174 and its window would pass the strip's end
            "a window past the end": [(along(133.6), red), (along(173.6), COLOURS.index("green"))],
            "a window before the start": [(along(17.4), red), (along(57.4), COLOURS.index("green"))],
            "one digit ring": [(along(60), red), (along(100), gold)],
            "rings closer than four columns": [(along(60), red), (along(63), COLOURS.index("green"))],
            "one ring": [(along(60), red)],
        }
        strip = strip_with([])
        for name, rings in cases.items():
            with self.subTest(name):
                self.assertIsNone(shuffled(strip, rings, 0.0, 0.0, 1.0, np.random.default_rng(0)))


if __name__ == "__main__":
    if np is None:
        print("skipped: needs python3-numpy")
        sys.exit(77)  # ctest's SKIP_RETURN_CODE
    unittest.main()
