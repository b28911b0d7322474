#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/seeds/: the bundled
examples plus small networks with the shapes that stress the evaluation (a
loop that starts undefined, a two-gate oscillator, an undriven output, a
chain listed in reverse, a signal named "typ", text cut off inside a value and
inside a gate). Session seeds pair each description with vectors and a
script in the layout that CheckSession reads. Import seeds are the import
tests' fixtures and a few faulty circuits, each behind its format byte."""

import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SEEDS = ROOT / "fuzz" / "seeds"

LOAD, RUN, EVALUATE, DUMP = 0, 1, 2, 3
UNDEFINED, ZERO, ONE = 0, 1, 2  # EVALUATE | (value << 2): every input -1, 0, 1
# RUN | (choice << 2): the vectors repeated past two blocks of 64, undefined
# characters at 0.1%, 1%, 5%, 10%, 25%, 50% (choice 1 to 6) or in a column (7).
BLOCK_RUNS = [RUN | choice << 2 for choice in range(1, 8)]


def gate(kind, inputs, outputs):
    text = f"<gate type='{kind}'>\n"
    text += "".join(f"  <input id='{name}'/>\n" for name in inputs)
    text += "".join(f"  <output id='{name}'/>\n" for name in outputs)
    return text + "</gate>\n"


def outputs(*names):
    return "".join(f"<output id='{name}'/>\n" for name in names)


def reversed_chain(length):
    text = outputs(f"s{length}")
    for i in reversed(range(length)):
        text += gate("not" if i % 2 else "or", [f"s{i}"], [f"s{i + 1}"])
    return text


NETWORKS = {
    "loop": outputs("q") + gate("not", ["p"], ["q"]) + gate("not", ["q"], ["p"]),
    "oscillator": outputs("a", "b") + gate("not", ["b"], ["a"]) + gate("not", ["a"], ["b"]),
    "undriven": outputs("y", "u") + gate("and", ["a", "b"], ["y"]),
    "reversed_chain": reversed_chain(6),
    "typ_signal": outputs("y") + gate("xor", ["typ", "a"], ["y"]),
    "unknown_type": outputs("y") + gate("nand", ["a"], ["y"]) + gate("", [], ["y"]),
    "cut_in_value": outputs("y") + gate("or", ["a"], ["y"]) + "<input id='b",
    "cut_in_gate": outputs("y") + "<gate type='and'>\n<input id='a'/>\n<output id='y'/>\n",
    "counts_off": "<input i='AB'/><input idx='C'/><<output id='D'/><output id=\"E\"/>",
}


def escape(text):
    return text.replace(b"\\", b"\\\\")


def session(description, vectors, script):
    return escape(description) + b"\\|" + escape(vectors) + b"\\|" + bytes(script)


def write(folder, name, data):
    path = SEEDS / folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


# The import target's first byte picks the format: 0 .bench, 1 AIGER, 2 BLIF.
IMPORT_FORMATS = {".bench": 0, ".aag": 1, ".aig": 1, ".blif": 2}


def write_import_seeds():
    for path in sorted((ROOT / "tests" / "import" / "fixtures").iterdir()):
        suffix = "".join(path.suffixes[-1:])
        if suffix in IMPORT_FORMATS:
            write("import", path.name, bytes([IMPORT_FORMATS[suffix]]) + path.read_bytes())
    loop = b"INPUT(a)\nOUTPUT(y)\ny = AND(a, q)\nq = NOR(y, a)\n"
    write("import", "loop.bench", bytes([0]) + loop)
    write("import", "dff.bench", bytes([0]) + b"INPUT(a)\nOUTPUT(q)\nq = DFF(a)\n")
    write("import", "latch.aag", bytes([1]) + b"aag 2 1 1 1 0\n2\n4 3\n4\n")
    write("import", "offset.blif", bytes([2]) + b".inputs a b \\\n c\n.outputs y\n"
          b".names a b c y\n1-0 0\n-11 0\n.end\n")


def main():
    examples = {
        "example": (ROOT / "examples" / "Popis site.txt").read_bytes(),
        "adder4": (ROOT / "examples" / "adder4" / "description.txt").read_bytes(),
    }
    vectors = {
        "example": (ROOT / "examples" / "Vstupy.txt").read_bytes(),
        "adder4": b"".join((ROOT / "examples" / "adder4" / "vectors.txt").read_bytes().splitlines(True)[:40]),
    }
    script = [LOAD, RUN, EVALUATE | ZERO << 2, RUN, LOAD, EVALUATE | ONE << 2, DUMP,
              EVALUATE | UNDEFINED << 2, RUN]
    block_script = [LOAD] + BLOCK_RUNS[:3] + [EVALUATE | UNDEFINED << 2] + BLOCK_RUNS[3:]
    for name, text in examples.items():
        write("description", name, text)
        write("session", name, session(text, vectors[name], script))
        write("session", name + "_blocks", session(text, vectors[name], block_script))
    for name, text in NETWORKS.items():
        data = text.encode()
        write("description", name, data)
        write("session", name, session(data, b"01\r\n1x\n\n0", script))
        write("session", name + "_blocks", session(data, b"0110\n1001\n", block_script))
    write_import_seeds()


if __name__ == "__main__":
    main()
