#!/usr/bin/env python3
"""Mutants of a .bench circuit: copies with one gate's type changed.

usage: mutate_bench.py CIRCUIT.bench COUNT SEED OUTDIR

Writes OUTDIR/NAME.mK.bench for K = 1..COUNT, each the circuit with one
gate line's type swapped (AND<->OR, NAND<->NOR, XOR<->XNOR; the letters
keep their case), and prints one line per mutant: the file, the changed
gate's output name, its old type and its new type, separated by tabs.
The gates are drawn without repetition (fewer mutants when the circuit has
fewer such gates) from a generator seeded with SEED and the circuit's name,
so a run with the same seed makes the same files.
"""

import os
import random
import re
import sys
import zlib

SWAP = {"and": "or", "or": "and", "nand": "nor", "nor": "nand", "xor": "xnor", "xnor": "xor"}
GATE = re.compile(r"^(\s*)(\S+)(\s*=\s*)([A-Za-z]+)(\s*\()")


def swapped(word):
    new = SWAP[word.lower()]
    return new.upper() if word.isupper() else new


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    path, count, seed, outdir = argv[1], int(argv[2]), int(argv[3]), argv[4]
    with open(path) as f:
        lines = f.read().split("\n")
    places = []
    for i, line in enumerate(lines):
        m = GATE.match(line)
        if m and m.group(4).lower() in SWAP:
            places.append(i)
    name = os.path.splitext(os.path.basename(path))[0]
    # The name joins the seed so that every circuit draws its own places.
    rng = random.Random(seed * 1000003 + zlib.crc32(name.encode()))
    chosen = rng.sample(places, min(count, len(places)))
    for k, i in enumerate(chosen, 1):
        m = GATE.match(lines[i])
        old = m.group(4)
        new = swapped(old)
        changed = list(lines)
        changed[i] = m.group(1) + m.group(2) + m.group(3) + new + lines[i][m.end(4):]
        out = os.path.join(outdir, f"{name}.m{k}.bench")
        with open(out, "w") as f:
            f.write("\n".join(changed))
        print(f"{out}\t{m.group(2)}\t{old.upper()}\t{new.upper()}")


if __name__ == "__main__":
    main(sys.argv)
