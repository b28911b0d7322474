#!/usr/bin/env python3
"""Write a large random layered network description, for load timings.

usage: make_layered.py BYTES OUT

64 inputs, then gates in layers of 1,000 in the plain layout (every gate
input an <input> element), each of a random type among the four and reading
one to three signals of the last few layers, until the text reaches BYTES;
the last 64 gates are the outputs. Seeded: the same BYTES give the same file.
"""
import random
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    limit, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(1)
    parts = ["<input id='i%d'/>\n" % i for i in range(64)]
    earlier = ["i%d" % i for i in range(64)]
    layer, size, width, g = [], 0, 1000, 0
    while size < limit:
        if g % width == 0:
            earlier = (earlier + layer)[-8 * width:]
            layer = []
        inputs = [earlier[-1 - rng.randrange(min(len(earlier), 4 * width))]
                  for _ in range(1 + rng.randrange(3))]
        text = "<gate type='%s'>\n" % rng.choice(["not", "or", "and", "xor"])
        text += "".join("<input id='%s'/>\n" % name for name in inputs)
        text += "<output id='g%d'/>\n</gate>\n" % g
        parts.append(text)
        size += len(text)
        layer.append("g%d" % g)
        g += 1
    parts += ["<output id='%s'/>\n" % name for name in layer[-64:]]
    with open(path, "w", newline="\n") as out:
        out.write("".join(parts))
    print("%s: %d gates, %d bytes" % (path, g, sum(len(p) for p in parts)))


if __name__ == "__main__":
    main()
