"""valued/'s parts are labelled only with their value: the rings that carry it must be found among
the rings the reader saw, whichever way round the part lies and whether it has four rings or five."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from photofit.rings import COLOURS  # noqa: E402
from photofit.valued import match  # noqa: E402


def seen(*names, sure=0.9):
    """Chance rows of rings seen plainly as these colours ('?' for a ring like none of them)."""
    rows = []
    for name in names:
        row = [(1 - sure) / (len(COLOURS) - 1)] * len(COLOURS)
        if name == "?":
            row = [1 / len(COLOURS)] * len(COLOURS)
        else:
            row[COLOURS.index(name)] = sure
        rows.append(row)
    return rows


def colours(indices):
    return [COLOURS[i] for i in indices]


class ValueRingsAmongTheRingsSeen(unittest.TestCase):
    CASES = [
        # (rings seen, value, expected ring indices in reading order, their colours)
        ("4 rings, first ring first", seen("yellow", "violet", "red", "gold"), "4700",
         [0, 1, 2], ["yellow", "violet", "red"]),
        ("4 rings, lying the other way", seen("gold", "red", "violet", "yellow"), "4700",
         [3, 2, 1], ["yellow", "violet", "red"]),
        ("5 rings", seen("yellow", "violet", "black", "brown", "brown"), "4700",
         [0, 1, 2, 3], ["yellow", "violet", "black", "brown"]),
        ("a lead's ring before the part's", seen("?", "brown", "green", "black", "gold"), "15",
         [1, 2, 3], ["brown", "green", "black"]),
        ("gold as the multiplier", seen("blue", "gray", "gold", "gold"), "6.8",
         [0, 1, 2], ["blue", "gray", "gold"]),
    ]

    def test_matches(self):
        for name, rings, ohms, order, labels in self.CASES:
            with self.subTest(name):
                found = match(rings, ohms)
                self.assertIsNotNone(found)
                self.assertEqual((found[0], colours(found[1])), (order, labels))

    def test_no_match(self):
        for name, rings, ohms in [
            ("other colours", seen("green", "blue", "orange", "gold"), "4700"),
            ("too few rings", seen("yellow", "violet"), "4700"),
            ("far more rings than a part has", seen("?", "?", "yellow", "violet", "red", "gold", "?", "?"), "4700"),
        ]:
            with self.subTest(name):
                self.assertIsNone(match(rings, ohms))


if __name__ == "__main__":
    unittest.main()
