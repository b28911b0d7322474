#!/usr/bin/env python3
"""Writes the 4-bit ripple-carry adder example: description.txt, vectors.txt
(every a + b + carry-in, 512 vectors) and expected.txt (s0..s3 and c4 per line,
computed by arithmetic, not by gatesim).

Every <input> element takes one character of each vector, also inside a gate,
so a vector holds one character per gate input in file order. Inputs that
another gate drives earlier in the list get "x": the pass overwrites them
before they are read."""

BITS = 4


def gates():
    for i in range(BITS):
        a, b, c = f"a{i}", f"b{i}", f"c{i}"
        yield "xor", [a, b], f"p{i}"
        yield "and", [a, b], f"g{i}"
        yield "xor", [f"p{i}", c], f"s{i}"
        yield "and", [f"p{i}", c], f"t{i}"
        yield "or", [f"g{i}", f"t{i}"], f"c{i + 1}"


def main():
    outputs = [f"s{i}" for i in range(BITS)] + [f"c{BITS}"]
    driven = set()
    positions = []  # the signal whose value each vector character gives
    with open("description.txt", "w", newline="\n") as f:
        for name in outputs:
            f.write(f"<output id='{name}'/>\n")
        for typ, ins, out in gates():
            f.write(f"<gate type='{typ}'>\n")
            for name in ins:
                f.write(f"  <input id='{name}'/>\n")
                positions.append(name)
            f.write(f"  <output id='{out}'/>\n</gate>\n")
    driven = {out for _, _, out in gates()}
    with open("vectors.txt", "w", newline="\n") as vec, open("expected.txt", "w", newline="\n") as exp:
        for a in range(16):
            for b in range(16):
                for cin in range(2):
                    value = {"c0": cin}
                    for i in range(BITS):
                        value[f"a{i}"] = (a >> i) & 1
                        value[f"b{i}"] = (b >> i) & 1
                    vec.write("".join("x" if p in driven else str(value[p]) for p in positions) + "\n")
                    total = a + b + cin
                    exp.write("".join(str((total >> i) & 1) for i in range(BITS + 1)) + "\n")
        # The final line end gives one more vector, every input undefined:
        # no gate is ready, so every output keeps the value of 15 + 15 + 1.
        exp.write("11111\n")


if __name__ == "__main__":
    main()
