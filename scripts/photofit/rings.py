"""Ring colours and the values they mark, as the engine reads them (`ringcode decode`).
Standard library only, so that the check against the engine needs nothing more."""
import re
from decimal import Decimal

# The paints in the colour code's order: black to white are the digits 0 to 9.
COLOURS = ["black", "brown", "red", "orange", "yellow", "green", "blue", "violet", "gray", "white", "gold", "silver"]
DIGITS = COLOURS[:10]
SPELLING = {"grey": "gray", "purple": "violet"}  # as bodies/ and dome/ write them
# crops/ masks: 0 background, 1 black, 2 blue, 3 brown, 4 gold, 5 green, 6 grey,
# 7 orange, 8 violet, 9 red, 10 silver, 11 white, 12 yellow
MASK = {1: "black", 2: "blue", 3: "brown", 4: "gold", 5: "green", 6: "gray", 7: "orange", 8: "violet",
        9: "red", 10: "silver", 11: "white", 12: "yellow"}
# Every paint is a multiplier: the digits are powers of ten up to white's 10^9.
POWERS = {**{c: i for i, c in enumerate(DIGITS)}, "gold": -1, "silver": -2}
TOLERANCES = {"brown": Decimal("1"), "red": Decimal("2"), "orange": Decimal("0.05"), "yellow": Decimal("0.02"),
              "green": Decimal("0.5"), "blue": Decimal("0.25"), "violet": Decimal("0.1"), "gray": Decimal("0.01"),
              "gold": Decimal("5"), "silver": Decimal("10")}


def value_of_code(code):
    """'1K8' -> 1800, '4R7' -> 4.7, '100R' -> 100, '2M2' -> 2200000, as Decimal."""
    m = re.fullmatch(r"(\d+)([RKM])(\d*)", code.upper())
    if not m:
        try:
            return Decimal(code)
        except ArithmeticError:
            return None
    mult = {"R": 1, "K": 1000, "M": 1000000}[m.group(2)]
    return Decimal(m.group(1) + "." + (m.group(3) or "0")) * mult


def crop_value(name):
    """The value a crops/ file's name gives, if it gives one."""
    m = re.match(r"[45]B-([0-9RKMrkm]+)-T", name) or re.match(r"([0-9]+[RKMrkm][0-9]*)[_-]", name)
    return value_of_code(m.group(1)) if m else None


def value_of_rings(colours):
    """The value of a 4- or 5-ring part, first ring first, as Decimal; None for rings the engine
    refuses (a black first digit, a paint that its place cannot take)."""
    if len(colours) not in (4, 5):
        return None
    *digits, mult, tolerance = colours
    if any(c not in DIGITS for c in digits) or digits[0] == "black" or mult not in POWERS \
            or tolerance not in TOLERANCES:
        return None
    return Decimal("".join(str(DIGITS.index(c)) for c in digits)).scaleb(POWERS[mult]).normalize()


def values_either_way(colours):
    """The values the rings read as from either end."""
    return {v for v in (value_of_rings(colours), value_of_rings(colours[::-1])) if v is not None}


def rings_for(ohms, count, tolerance_pct):
    """The colours of a part of this value, count rings; None if count rings cannot carry it."""
    v = Decimal(ohms).normalize()
    _, ds, exp = v.as_tuple()
    ds = list(ds)
    while len(ds) < count - 2:
        ds.append(0)
        exp -= 1
    power = [c for c, p in POWERS.items() if p == exp]
    tolerance = [c for c, t in TOLERANCES.items() if t == Decimal(tolerance_pct)]
    if len(ds) > count - 2 or not power or not tolerance:
        return None
    return [DIGITS[d] for d in ds] + power + tolerance
