"""The fitting scripts' ring helpers (scripts/photofit/rings.py) held to the engine's reading of
the same rings: `ringcode decode`, given as the first argument."""
import json
import os
import subprocess
import sys
import unittest
from decimal import Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from photofit.rings import rings_for, value_of_rings, values_either_way  # noqa: E402

# First ring first: multipliers from silver to white, every tolerance, and rings the engine refuses.
PARTS = [
    "brown black white gold",
    "orange white white silver",
    "white white white gold",
    "red red gold gold",
    "yellow violet silver silver",
    "brown black black brown brown",
    "brown green black white brown",
    "green blue black gold red",
    "gray red violet silver violet",
    "blue gray yellow green",
    "brown black red gray",
    "red violet black gold blue",
    "yellow violet orange yellow",
    "orange orange brown silver orange",
    "black brown red gold",
    "brown gold red gold",
    "brown black red white",
    "brown black black black black",
    "silver red black brown",
]


def decode(ringcode, parts):
    """The engine's reading of each part: (value, tolerance in percent), or None where it refuses it."""
    out = subprocess.run([ringcode, "decode", "--format", "json", "-"], input="".join(p + "\n" for p in parts),
                         capture_output=True, text=True).stdout.splitlines()
    assert len(out) == len(parts), out
    readings = []
    for r in map(json.loads, out):
        v = r.get("value")
        readings.append(v and (Decimal(v["significand"]).scaleb(v["exponent"]).normalize(), r["tolerance_percent"]))
    return readings


class RingsAsTheEngineReadsThem(unittest.TestCase):
    def test_parts(self):
        backwards = [" ".join(reversed(p.split())) for p in PARTS]
        for part, forward, back in zip(PARTS, decode(RINGCODE, PARTS), decode(RINGCODE, backwards)):
            rings = part.split()
            with self.subTest(part):
                self.assertEqual(value_of_rings(rings), forward and forward[0])
                self.assertEqual(values_either_way(rings), {r[0] for r in (forward, back) if r})
                if forward:
                    self.assertEqual(rings_for(forward[0], len(rings), forward[1]), rings)


if __name__ == "__main__":
    RINGCODE = sys.argv.pop(1)
    unittest.main()
