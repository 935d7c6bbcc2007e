#!/usr/bin/env python3
"""Writes decode.txt and value.txt of N lines into a folder: parts and
markings as they come in parts lists, in a fixed pseudo-random mix."""
import os
import random
import sys

n, folder = int(sys.argv[1]), sys.argv[2]
rng = random.Random(1)
colours = "black brown red orange yellow green blue violet gray white".split()
multipliers = colours + ["gold", "silver"]
tolerances = "brown red green blue violet gray gold silver".split()

def part():
    bands = rng.choice((3, 4, 4, 4, 5, 5, 6))
    digits = 3 if bands >= 5 else 2
    words = [rng.choice(colours[1:])] + [rng.choice(colours) for _ in range(digits - 1)]
    words.append(rng.choice(multipliers))
    if bands >= 4:
        words.append(rng.choice(tolerances))
    if bands == 6:
        words.append(rng.choice(colours[:9]))
    return " ".join(words)

def marking():
    kind = rng.randrange(6)
    a, b, c = rng.randrange(1, 10), rng.randrange(10), rng.randrange(10)
    if kind == 0:
        return f"{a}{rng.choice('RKM')}{b}"
    if kind == 1:
        return f"{a}{b}{rng.randrange(7)}"
    if kind == 2:
        return f"{rng.randrange(1, 97):02d}{rng.choice('ABCDEFHRSXYZ')}"
    if kind == 3:
        return f"{a}.{b}{c}k\u00b11%"
    if kind == 4:
        return f"{a}{b} {rng.choice(['', 'k', 'M'])}ohm"
    return f"{a}{b}{c}{rng.randrange(7)}"

with open(os.path.join(folder, "decode.txt"), "w", encoding="utf-8") as out:
    out.writelines(part() + "\n" for _ in range(n))
with open(os.path.join(folder, "value.txt"), "w", encoding="utf-8") as out:
    out.writelines(marking() + "\n" for _ in range(n))
