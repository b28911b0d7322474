#!/usr/bin/python3
"""Seeded property fuzzer for the gatesim command line.

Builds random command lines out of every action and option over a few files
in a fresh folder (some of them one file under several names), runs the real
binary under a time limit and checks what --help and the README promise:

  roles     a file that an action reads is not changed by that action or a
            later one; a run that would write such a file (or whose output,
            VCD and expected files are not three different files) is refused
            with exit status 1
  whole     every file a successful command (0 or 3) wrote is whole: one
            output line per vector (per table row for --test), a VCD ending with its last time step,
            the vector writers' exact vectors
  verdict   exit 3 exactly when a checked run mismatched; each summary agrees
            with an independent comparison of output and expected file
  usage     usage errors (a dangling --output/--expect/--vcd/--count/--seed/
            --format, "-" read twice, --test with --expect, a --report of no
            test, ...) exit 2, and exit 2 changes nothing
  report    a --report is whole or absent: after exit 0 or 3 it parses as
            its format says; after exit 1 it is gone (unless the command was
            refused for it being another of its files); no temporary file
            is ever left beside it
  failed    an action that reads a missing file fails before it or any later
            action writes anything
  hang      every command ends within the time limit, by exit, not by a signal
            or a sanitizer report

Prints the seed, counters per exit status, and for each kind of violation the
first failing command, made smaller, in a form a shell can replay:
  tests/cli/property_fuzz.py --setup DIR; cd DIR; gatesim ...
Exit status 0 when nothing was found, 1 otherwise.
"""

import argparse
import hashlib
import json
import math
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree

# --- the fixture folder (the same in every case) ---------------------------

POPIS = (b"<output id='Y'/>\n<gate type='and'>\n<input id='A'/>\n<input id='B'/>\n"
         b"<output id='M'/>\n</gate>\n<gate type='not'>\n<input id='M'/>\n"
         b"<output id='Y'/>\n</gate>\n")
HALF = (b"<output id='S'/>\n<output id='C'/>\n<gate type='xor'>\n<input id='a'/>\n"
        b"<input id='b'/>\n<output id='S'/>\n</gate>\n<gate type='and'>\n"
        b"<input id='a'/>\n<input id='b'/>\n<output id='C'/>\n</gate>\n")
BENCH = b"INPUT(a)\nINPUT(b)\nOUTPUT(y)\nOUTPUT(z)\ny = NAND(a, b)\nz = XOR(a, b)\n"
AAG = b"aag 3 2 0 1 1\n2\n4\n6\n6 2 4\n"
BLIF = b".model t\n.inputs p q r\n.outputs s\n.names p q r s\n11- 1\n--1 1\n.end\n"
VEC = b"000\n010\n100\n110\n"

FILES = {
    "P.txt": POPIS,
    "h.txt": HALF,
    "m.bench": BENCH,
    "a.aag": AAG,
    "b.blif": BLIF,
    "v.txt": VEC,
    "v2.txt": b"000\n010\n100\n110",
    "w.txt": b"01\n10\n11\n",
    "u.txt": b"0x1\n1\n",
    "-odd.vec": b"111\n001\n",
    "good.exp": b"1\n1\n1\n0\n",
    "bad.exp": b"1\n1\n0\n0\n",
    "x.exp": b"x\n1 \nx\n0\n",
    "mal.exp": b"1\n1\n2\n0\n",
    "blank.exp": b"1\n1\n1\n0\n\n",
    "two.exp": b"10\n0 1\n01\n",
    "o.txt": b"old output\n",
    "t.tbl": b"# the example by name\nA B Y\n1 1 0\n0 x 1\n",
    "old.rep": b"<testsuites>an earlier report</testsuites>\n",
}
HARD_LINKS = {"Ph.txt": "P.txt", "vh.txt": "v.txt", "th.tbl": "t.tbl"}
TABLE_ROWS = 2  # of t.tbl, whenever a --test of it is carried out
SYMLINKS = {"Ps.txt": "P.txt", "vs.txt": "v.txt", "gs.exp": "good.exp",
            "os.txt": "o.txt", "dl.txt": "new.txt", "ms.bench": "m.bench"}
FIFO = "ff"  # fed with VEC once per command

# (inputs, outputs) that loading / importing each content adds
KNOWN_LOADS = {POPIS: (3, 1), HALF: (4, 2)}
KNOWN_IMPORTS = {BENCH: (2, 2), AAG: (2, 1), BLIF: (3, 1)}


def setup_folder(d):
    os.makedirs(os.path.join(d, "sub"), exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    for name, target in HARD_LINKS.items():
        os.link(os.path.join(d, target), os.path.join(d, name))
    for name, target in SYMLINKS.items():
        os.symlink(target, os.path.join(d, name))
    os.mkfifo(os.path.join(d, FIFO))


# --- name pools per role ----------------------------------------------------

def aliases(name):
    return [name, "./" + name, "sub/../" + name]


DESC_NAMES = aliases("P.txt") + ["Ph.txt", "Ps.txt", "h.txt", "h.txt", "-", "nosuch.txt"]
IMPORT_NAMES = ["m.bench", "./m.bench", "ms.bench", "a.aag", "b.blif", "sub/../b.blif"]
VEC_NAMES = (aliases("v.txt") + ["vh.txt", "vs.txt", "v2.txt", "w.txt", "u.txt",
             "./-odd.vec", "-", "/dev/stdin", FIFO, "r.vec", "x.vec", "o.txt", "v.txt", "nosuch.vec"])
OUT_NAMES = (aliases("o.txt") + ["os.txt", "o2.txt", "sub/../o2.txt", "new.txt", "dl.txt",
             "Vystup.txt", "o.txt", "o2.txt", "sub", "nodir/o.txt"])
EXP_NAMES = ["good.exp", "good.exp", "gs.exp", "./good.exp", "bad.exp", "x.exp", "mal.exp",
             "blank.exp", "two.exp", "", "", "nosuch.exp", "o.txt"]
VCD_NAMES = ["w.vcd", "./w.vcd", "w2.vcd", "", "new.txt"]
GEN_NAMES = ["r.vec", "./r.vec", "x.vec", "new.txt", "dl.txt"]
TEST_NAMES = ["t.tbl", "t.tbl", "./t.tbl", "th.tbl", "-", FIFO, "v.txt", "nosuch.tbl"]
REPORT_NAMES = ["r.xml", "r.xml", "old.rep", "sub/r.json", "os.txt", "sub", "nodir/r.xml",
                "t.tbl", "o.txt"]
DD_NAMES = ["-odd.vec", "v.txt", "w.txt", "-", "vs.txt", "r.vec"]
# any name may turn up in another role; the FIFO only where it is read
CROSS_WRITE = sorted(set(DESC_NAMES + IMPORT_NAMES + VEC_NAMES + OUT_NAMES + EXP_NAMES
                         + VCD_NAMES + GEN_NAMES + TEST_NAMES) - {FIFO, "-", "/dev/stdin", ""})
CROSS_READ = CROSS_WRITE + [FIFO]

LONG = {"load": "--load", "import": "--import", "run": "--run", "out": "--output",
        "exp": "--expect", "vcd": "--vcd", "rand": "--random-vectors",
        "exh": "--exhaustive-vectors", "count": "--count", "seed": "--seed",
        "format": "--format", "test": "--test", "report": "--report",
        "rfmt": "--report-format"}
SHORT = {"load": "-l", "run": "-r", "out": "-o", "exp": "-e", "test": "-t"}
ACTIONS = {"load", "import", "run", "rand", "exh", "dump", "test"}
READ_KINDS = {"load": "description", "import": "circuit", "run": "vector file"}


# --- a command: items, stdin, stdout ------------------------------------------

class Command:
    def __init__(self, items, stdin=("null",), stdout=("pipe",), forms=None):
        self.items = items      # [(kind, value), ...]; ("dd", [names]) last
        self.stdin = stdin      # ("null",) ("pipe", bytes) ("file", name)
        self.stdout = stdout    # ("pipe",) ("append", name)
        self.forms = forms if forms is not None else [0] * len(items)

    def argv(self):
        out = []
        for (kind, value), form in zip(self.items, self.forms):
            if kind == "flag":
                out.append(value)
            elif kind == "dump":
                out.append("-d" if form % 2 else "--dump")
            elif kind == "bogus":
                out += ["--lod", "P.txt"]
            elif kind == "missing":
                out.append(LONG[value])
            elif kind == "dd":
                out += ["--"] + value
            elif form == 1 and value != "":
                out.append(LONG[kind] + "=" + value)
            elif form == 2 and kind in SHORT and value != "":
                out.append(SHORT[kind] + value)
            elif form == 3 and value == "":
                out.append(LONG[kind] + "=")
            else:
                out += [SHORT[kind] if kind in SHORT and form % 2 else LONG[kind], value]
        return out

    def shell(self, binary="gatesim"):
        line = shlex.join([binary] + self.argv())
        if self.stdin[0] == "pipe":
            line = "printf %s | " % shlex.quote(self.stdin[1].decode().replace("\n", "\\n")) + line
        elif self.stdin[0] == "file":
            line += " < " + shlex.quote(self.stdin[1])
        else:
            line += " < /dev/null"
        if self.stdout[0] == "append":
            line += " >> " + shlex.quote(self.stdout[1])
        if any(FIFO in names(self, k) for k in ("load", "import", "run", "exp", "test")):
            line = "(cat v.txt > ff &); " + line
        return line

    def without(self, i):
        return Command(self.items[:i] + self.items[i + 1:], self.stdin, self.stdout,
                       self.forms[:i] + self.forms[i + 1:])


def names(cmd, kind):
    found = []
    for k, v in cmd.items:
        if k == kind:
            found.append(v)
        elif k == "dd" and kind == "run":
            found += v
    return found


GROUPS = [aliases("P.txt") + ["Ph.txt", "Ps.txt"], aliases("v.txt") + ["vh.txt", "vs.txt"],
          ["good.exp", "gs.exp", "./good.exp"], aliases("o.txt") + ["os.txt"],
          ["new.txt", "./new.txt", "dl.txt"], ["m.bench", "./m.bench", "ms.bench"],
          ["o2.txt", "sub/../o2.txt"], ["r.vec", "./r.vec"], ["x.vec", "./x.vec"],
          ["w.vcd", "./w.vcd"], ["Vystup.txt", "./Vystup.txt"], ["t.tbl", "./t.tbl", "th.tbl"]]


def another_name(rng, name):
    """The same file, maybe under another name."""
    for group in GROUPS:
        if name in group:
            return rng.choice(group)
    return name


def files(names):
    return [x for x in names if x not in ("-", "/dev/stdin", FIFO, "")]


def generate(rng):
    items, read, written = [], [], []

    def pick(pool, cross, recent, p_recent):
        if recent and rng.random() < p_recent:
            return another_name(rng, rng.choice(recent))
        return rng.choice(cross if rng.random() < 0.08 else pool)

    if rng.random() < 0.8:
        read.append(rng.choice(DESC_NAMES[:5] * 3 + DESC_NAMES))
        items.append(("load", read[-1]))
    for _ in range(rng.choice([1, 1, 2, 2, 3, 3, 4, 5, 6])):
        block = rng.choices(["run", "load", "import", "rand", "exh", "dump", "stray", "flag", "test"],
                            [45, 8, 8, 10, 3, 4, 4, 5, 10])[0]
        if block == "test":
            if rng.random() < 0.4:
                out = "-" if rng.random() < 0.1 else pick(OUT_NAMES, CROSS_WRITE, files(read), 0.25)
                items.append(("out", out))
                written.append(out)
            if rng.random() < 0.1:
                items.append(("exp", rng.choice(["good.exp", ""])))
            if rng.random() < 0.1:
                items.append(("vcd", pick(VCD_NAMES, CROSS_WRITE, files(read), 0.3)))
                written.append(items[-1][1])
            read.append(pick(TEST_NAMES, CROSS_READ, files(written), 0.2))
            items.append(("test", read[-1]))
        elif block == "run":
            mods = []
            if rng.random() < 0.5:
                out = rng.choice(["-", "-"]) if rng.random() < 0.12 else \
                    pick(OUT_NAMES, CROSS_WRITE, files(read), 0.25)
                mods.append(("out", out))
                written.append(out)
            if rng.random() < 0.35:
                mods.append(("exp", pick(EXP_NAMES, CROSS_READ, files(written), 0.15)))
                read.append(mods[-1][1])
            if rng.random() < 0.15:
                vcd = pick(VCD_NAMES, CROSS_WRITE, files(read), 0.3)
                mods.append(("vcd", vcd))
                written.append(vcd)
            rng.shuffle(mods)
            vec = pick(VEC_NAMES, CROSS_READ, files(written), 0.3)
            items += mods + [("run", vec)]
            read.append(vec)
        elif block == "load":
            read.append(pick(DESC_NAMES, CROSS_READ, files(written), 0.2))
            items.append(("load", read[-1]))
        elif block == "import":
            if rng.random() < 0.3:
                items.append(("format", rng.choice(["bench", "aiger", "blif", "auto", "auto", "verilog"])))
            read.append(pick(IMPORT_NAMES, CROSS_READ, [], 0))
            items.append(("import", read[-1]))
        elif block in ("rand", "exh"):
            if block == "rand" and rng.random() < 0.4:
                items.append(("count", rng.choice(["0", "1", "2", "5", "17", "5", "x", "-1", "99999999999999999999"]
                                                  if rng.random() < 0.1 else ["0", "1", "2", "5", "17", "5"])))
            if block == "rand" and rng.random() < 0.2:
                items.append(("seed", rng.choice(["0", "1", "7", "18446744073709551615", "seven"])))
            written.append(pick(GEN_NAMES, CROSS_WRITE,
                                files(read), 0.25))
            items.append((block, written[-1]))
        elif block == "dump":
            items.append(("dump", None))
        elif block == "flag":
            items.append(("flag", rng.choice(["-q", "-W", "--explain", "--stats"])))
        else:
            kind = rng.choice(["out", "exp", "vcd", "count", "seed", "format"])
            value = {"out": "o2.txt", "exp": "good.exp", "vcd": "w.vcd", "count": "5", "seed": "3",
                     "format": "bench"}[kind]
            items.insert(rng.randint(0, len(items)), (kind, value))
    if rng.random() < 0.4:
        items.insert(rng.randint(0, len(items)), ("flag", "-q"))
    if rng.random() < 0.15:
        items.insert(rng.randint(0, len(items)), ("report", rng.choice(REPORT_NAMES)))
        if rng.random() < 0.4:
            items.insert(rng.randint(0, len(items)), ("rfmt", rng.choice(["json", "junit", "xml"])))
    if rng.random() < 0.12:
        items.append(("dd", [rng.choice(DD_NAMES) for _ in range(rng.randint(1, 3))]))
    elif rng.random() < 0.01:
        items.append(("missing", rng.choice(list(LONG))))
    # a FIFO is fed once, so it is read at most once
    seen_fifo = False
    for i, (k, v) in enumerate(items):
        if k in ("load", "import", "run", "exp", "test") and v == FIFO:
            if seen_fifo:
                items[i] = (k, "v.txt")
            seen_fifo = True
    forms = [rng.choice([0, 0, 0, 1, 1, 2]) if rng.random() > 0.03 else 3 for _ in items]
    cmd = Command(items, forms=forms)
    reads_stdin = [v for k, v in items if k in ("load", "run", "test") and v in ("-", "/dev/stdin")]
    reads_stdin += [x for k, v in items if k == "dd" for x in v if x == "-"]
    desc_first = any(k == "load" and v == "-" for k, v in items)
    if reads_stdin or rng.random() < 0.2:
        if rng.random() < 0.65:
            cmd.stdin = ("pipe", POPIS if desc_first else rng.choice([VEC, b"01\n10\n", VEC[:-1]]))
        else:
            cmd.stdin = ("file", rng.choice(["P.txt", "Ps.txt"] if desc_first
                                            else ["v.txt", "vh.txt", "v2.txt", "o.txt"]))
    if rng.random() < 0.06:
        cmd.stdout = ("append", rng.choice(["o.txt", "v.txt", "vh.txt", "P.txt", "good.exp",
                                            "w.vcd", "new.txt"]))
    return cmd


# --- the model: what the command reads and writes, in order -------------------

class Model:
    """The command's actions as the help describes them."""

    def __init__(self, cmd, folder):
        self.usage = []       # reasons the command line is a usage error
        self.actions = []     # dicts: kind, name, reads [(name, role)], writes [(name, role)]
        quiet = any(k == "flag" and v == "-q" for k, v in cmd.items)
        out, exp, vcd, count, seed, fmt = "Vystup.txt", "", "", 1000, 1, "auto"
        out_given = False
        self.report, self.report_format = None, None
        last = {}
        for i, (k, v) in enumerate(cmd.items):
            last[k] = i
        last_run = max(last.get("run", -1), last.get("dd", -1), last.get("test", -1))
        stdin_uses = 0
        for i, (k, v) in enumerate(cmd.items):
            if k == "bogus":
                self.usage.append("unknown option")
            elif k == "missing":
                self.usage.append("missing argument")
            elif k in ("out", "exp", "vcd") and i > last_run:
                self.usage.append("--%s after the last --run" % LONG[k][2:])
            elif k in ("count", "seed") and i > last.get("rand", -1):
                self.usage.append("%s after the last --random-vectors" % LONG[k])
            elif k == "format" and i > last.get("import", -1):
                self.usage.append("--format after the last --import")
            if k == "count" or k == "seed":
                if not re.fullmatch(r"[0-9]+", v) or int(v) >= 2 ** 64:
                    self.usage.append("bad %s" % LONG[k])
                elif k == "count" and int(v) == 0:
                    self.usage.append("--count 0 (an empty file is one vector)")
                elif k == "count":
                    count = int(v)
                else:
                    seed = int(v)
            elif k == "format":
                if v not in ("bench", "aiger", "blif", "auto"):
                    self.usage.append("bad --format")
                fmt = v
            elif k == "out":
                out = v
                out_given = True
            elif k == "report":
                self.report = v
            elif k == "rfmt":
                self.report_format = v
            elif k == "exp":
                exp = v
            elif k == "vcd":
                vcd = v
            elif k in ("load", "import"):
                stdin_uses += v == "-"
                if k == "import" and fmt == "auto" and not re.search(r"\.(bench|aag|aig|blif)$", v):
                    self.usage.append("--import of an unknown extension without --format")
                self.actions.append({"kind": k, "name": v, "reads": [(v, READ_KINDS[k])],
                                     "writes": [], "format": fmt})
            elif k == "test":
                stdin_uses += v == "-"
                if exp:
                    self.usage.append("--test with --expect in force")
                # A test writes an output file only where --output names one.
                writes = [("<stdout>" if out == "-" else out, "output file")] if out_given else []
                if vcd:
                    writes.append((vcd, "VCD file"))
                if not quiet and out != "-":
                    writes.append(("<stdout>", "copy on standard output"))
                self.actions.append({"kind": "test", "name": v, "reads": [(v, "test table")],
                                     "writes": writes, "out": out, "exp": "", "vcd": vcd})
            elif k in ("rand", "exh"):
                self.actions.append({"kind": k, "name": v, "reads": [], "count": count,
                                     "seed": seed, "writes": [(v, "vector writer")]})
            elif k == "dump":
                self.actions.append({"kind": k, "reads": [], "writes": [("<stdout>", "dump")]})
            elif k in ("run", "dd"):
                for name in ([v] if k == "run" else v):
                    stdin_uses += name == "-"
                    if exp and out == "-":
                        self.usage.append("--expect with --output -")
                    reads = [(name, "vector file")] + ([(exp, "expected file")] if exp else [])
                    writes = [("<stdout>" if out == "-" else out, "output file")]
                    if vcd:
                        writes.append((vcd, "VCD file"))
                    if not quiet and out != "-":
                        writes.append(("<stdout>", "copy on standard output"))
                    self.actions.append({"kind": "run", "name": name, "reads": reads,
                                         "writes": writes, "out": out, "exp": exp, "vcd": vcd})
        if stdin_uses > 1:
            self.usage.append("standard input read twice")
        self.check_report_usage(cmd)
        self.stdin_reads = sum(n in ("-", "/dev/stdin") for a in self.actions for n, _ in a["reads"])
        if not self.actions:
            self.usage.insert(0, "no action")
        self.stdin = cmd.stdin
        self.stdout = cmd.stdout
        self.folder = folder
        self.ids = {}

    def check_report_usage(self, cmd):
        if self.report_format not in (None, "json", "junit"):
            self.usage.append("bad --report-format")
        if self.report_format is not None and not self.report:
            self.usage.append("--report-format without --report")
        if self.report is not None and not any(k == "test" for k, _ in cmd.items):
            self.usage.append("--report of no test")

    def ident(self, name):
        """What a name leads to before the command: (dev, inode), or the path."""
        if name not in self.ids:
            self.ids[name] = self.find_ident(name)
        return self.ids[name]

    def find_ident(self, name):
        if name in ("-", "/dev/stdin"):
            return self.ident(self.stdin[1]) if self.stdin[0] == "file" else None
        if name == "<stdout>":
            return self.ident(self.stdout[1]) if self.stdout[0] == "append" else None
        path = os.path.join(self.folder, name)
        try:
            st = os.stat(path)
            return ("ino", st.st_dev, st.st_ino)
        except OSError:
            return ("path", os.path.realpath(path))

    def read_name(self, name):
        """The folder name whose state a read of `name` depends on."""
        if name in ("-", "/dev/stdin"):
            return self.stdin[1] if self.stdin[0] == "file" else None
        return None if name == FIFO else name

    def resolve(self):
        for a in self.actions:
            a["read_ids"] = [(n, r, self.ident(n)) for n, r in a["reads"]]
            a["write_ids"] = [(n, r, self.ident(n)) for n, r in a["writes"]]

    def written_at(self, ident):
        return [j for j, a in enumerate(self.actions)
                if any(w == ident for _, _, w in a["write_ids"])]

    def clashes(self):
        """(run index, message) for every run the help says must be refused."""
        found = []
        for j, a in enumerate(self.actions):
            if a["kind"] not in ("run", "test"):
                continue
            writes = [(r, w) for _, r, w in a["write_ids"] if w is not None]
            for x in range(len(writes)):
                for y in range(x + 1, len(writes)):
                    if writes[x][1] == writes[y][1]:
                        found.append((j, "%s and %s of one run are one file"
                                      % (writes[x][0], writes[y][0])))
            for i in range(j + 1):
                for _, rrole, rid in self.actions[i]["read_ids"]:
                    for wrole, wid in writes:
                        if rid is not None and rid == wid:
                            who = "its own" if i == j else "an earlier %s's" % self.actions[i]["kind"]
                            found.append((j, "a run's %s is %s %s" % (wrole, who, rrole)))
        return found


def state(folder, name):
    if name is None:
        return None
    path = os.path.join(folder, name)
    try:
        if os.path.isdir(path):
            return ("dir",)
        if not os.path.exists(path):
            return ("missing",)
        if not os.path.isfile(path):
            return ("special",)
        with open(path, "rb") as f:
            return ("file", hashlib.sha1(f.read()).hexdigest())
    except OSError as e:
        return ("error", e.errno)


def content(folder, name):
    try:
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()
    except OSError:
        return None


def snapshot(folder):
    snap = {}
    for root, dirs, files in os.walk(folder):
        for n in dirs + files:
            p = os.path.join(root, n)
            rel = os.path.relpath(p, folder)
            if os.path.islink(p):
                snap[rel] = ("link", os.readlink(p))
            elif os.path.isdir(p):
                snap[rel] = ("dir",)
            elif os.path.isfile(p):
                with open(p, "rb") as f:
                    snap[rel] = ("file", hashlib.sha1(f.read()).hexdigest())
            else:
                snap[rel] = ("special",)
    return snap


# --- running one command ---------------------------------------------------------

class Result:
    def __init__(self, status, stdout, stderr):
        self.status = status  # exit status, "hang", or "signal N"
        self.stdout = stdout
        self.stderr = stderr


def feed_fifo(path, stop):
    """Open the FIFO for writing once a reader has it open, write the vectors once."""
    while not stop.is_set():
        try:
            fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            time.sleep(0.002)
            continue
        try:
            os.set_blocking(fd, True)
            os.write(fd, VEC)
        except OSError:
            pass
        os.close(fd)
        return


def run_binary(binary, cmd, folder, timeout):
    stdin = subprocess.DEVNULL
    data = None
    if cmd.stdin[0] == "pipe":
        stdin, data = subprocess.PIPE, cmd.stdin[1]
    elif cmd.stdin[0] == "file":
        stdin = open(os.path.join(folder, cmd.stdin[1]), "rb")
    stdout = subprocess.PIPE
    if cmd.stdout[0] == "append":
        stdout = open(os.path.join(folder, cmd.stdout[1]), "ab")
    stop = threading.Event()
    feeder = threading.Thread(target=feed_fifo, args=(os.path.join(folder, FIFO), stop), daemon=True)
    # the FIFO as an argument of its own, after "=", or attached to short options (-rff, -qrff)
    if any(a == FIFO or a.endswith("=" + FIFO) or re.fullmatch(r"-[A-Za-z]+" + FIFO, a)
           for a in cmd.argv()):
        feeder.start()
    proc = subprocess.Popen([binary] + cmd.argv(), cwd=folder, stdin=stdin, stdout=stdout,
                            stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = proc.communicate(data, timeout=timeout)
        status = proc.returncode if proc.returncode >= 0 else "signal %d" % -proc.returncode
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        status = "hang"
    stop.set()
    if feeder.is_alive():
        feeder.join()
    for f in (stdin, stdout):
        if hasattr(f, "close"):
            f.close()
    return Result(status, out or b"", err or b"")


# --- the invariants ------------------------------------------------------------------

SUMMARY = re.compile(rb"^gatesim: (.+): (\d+) vectors compared, (\d+) mismatched"
                     rb"(?:, (\d+) expected lines without a vector)?(, 1 not compared .*)?$", re.M)


def entries(line, allow_x):
    """The values of an output or expected line, or None when malformed."""
    vals, i = [], 0
    while i < len(line):
        c = line[i:i + 1]
        if allow_x and c in (b" ", b"\t"):
            i += 1
        elif c in (b"0", b"1") or (allow_x and c == b"x"):
            vals.append(c)
            i += 1
        elif line[i:i + 2] == b"-1":
            vals.append(b"-1")
            i += 2
        else:
            return None
    return vals


def lines_of(data):
    parts = data.split(b"\n")
    if parts and parts[-1] == b"":
        parts.pop()
    return parts


def expected_verdict(out_data, exp_data, vec_data, n, m):
    """(mismatched, surplus, not_compared) by the README's rules, or None."""
    vec_lines = lines_of(vec_data)
    if not vec_data or any(len(v) != n for v in vec_lines):
        return None  # only files of whole lines are judged independently
    vectors = math.ceil((len(vec_data) + 1) / (n + 1))
    got = lines_of(out_data)
    if len(got) != vectors or not out_data.endswith(b"\n"):
        return None  # reported as a broken output file
    exp = lines_of(exp_data)
    if m and exp and exp[-1].strip(b" \t") == b"":
        exp.pop()  # a blank last line is no line (without outputs every line is blank)
    eof_vector = vec_data.endswith(b"\n")
    mismatched = not_compared = 0
    for k in range(vectors):
        if k < len(exp):
            want, have = entries(exp[k], True), entries(got[k], False) or []
            if want is None or len(want) != m or any(
                    w != b"x" and w != h for w, h in zip(want, have)):
                mismatched += 1
        elif k == vectors - 1 and eof_vector:
            not_compared = 1
        else:
            mismatched += 1
    return mismatched, max(0, len(exp) - vectors), not_compared


def check(cmd, model, res, before, after, folder, allow_writer_overwrite):
    """Yields (signature, message) for every violated invariant."""
    st = res.status
    if st == "hang":
        yield "hang", "no exit within the time limit"
        return
    if isinstance(st, str):
        yield "crash", "ended by %s" % st
        return
    if re.search(rb"AddressSanitizer|LeakSanitizer|runtime error:", res.stderr):
        yield "sanitizer", "sanitizer report on standard error"
    if st not in (0, 1, 2, 3):
        yield "status", "exit status %d is none of 0, 1, 2, 3" % st
    if model.usage and st != 2:
        yield "usage: " + model.usage[0], "exit %d, not 2, for a usage error (%s)" % (st, model.usage[0])
    if not model.usage and st == 2:
        yield "usage: refused", "exit 2 for a command the help allows: %s" % res.stderr.decode(errors="replace").strip()
    if st == 2:
        if before["snap"] != after["snap"]:
            yield "usage: changed files", "exit 2 but files changed: %s" % changed(before["snap"], after["snap"])
        return
    yield from check_report(model, st, before, after, folder)
    acts = model.actions
    # roles: a file read is not changed by that action or a later one
    for i, a in enumerate(acts):
        for name, role, rid in a["read_ids"]:
            fname = model.read_name(name)
            if rid is None or fname is None:
                continue
            earlier = [j for j in model.written_at(rid) if j < i]
            if earlier:
                continue
            if before["state"][fname] != state(folder, fname):
                later = [acts[j] for j in model.written_at(rid) if j >= i]
                first = min([j for j in model.written_at(rid) if j >= i], default=None)
                writers = [] if first is None else sorted(
                    {r if acts[first]["kind"] in ("run", "test") else acts[first]["kind"]
                     for _, r, w in acts[first]["write_ids"] if w == rid})
                if allow_writer_overwrite and all(x["kind"] not in ("run", "test") for x in later):
                    continue
                yield ("roles: %s changed by %s" % (role, "/".join(writers) or "?"),
                       "%s %s read by action %d (%s) was changed" % (role, shlex.quote(name), i + 1, a["kind"]))
    clashes = model.clashes()
    if clashes and st in (0, 3):
        j, msg = clashes[0]
        yield "roles: clash carried out: " + re.sub(r"an earlier \w+'s", "an earlier action's", msg), \
            "run %d should have been refused (%s), exit %d" % (j + 1, msg, st)
    # failed: an action that reads a missing file writes nothing, nor does any later one
    for i, a in enumerate(acts):
        missing = [n for n, _, rid in a["read_ids"] if model.read_name(n)
                   and before["state"][model.read_name(n)] in (("missing",), ("dir",))
                   and not [j for j in model.written_at(rid) if j < i]]
        if not missing:
            continue
        if st in (0, 3):
            yield "failed: success", "%s is missing or a folder, yet exit %d" % (missing[0], st)
        for j in range(i, len(acts)):
            for name, role, wid in acts[j]["write_ids"]:
                if wid is None or any(wid == w for k in range(i) for _, _, w in acts[k]["write_ids"]):
                    continue
                fname = model.stdout[1] if name == "<stdout>" else name
                if state(folder, fname) != before["state"][fname]:
                    yield ("failed: %s written" % role,
                           "action %d reads missing %s, but %s %s changed" % (i + 1, missing[0], role, shlex.quote(name)))
        break
    if st not in (0, 3):
        return
    yield from check_whole(cmd, model, res, folder)


TEMPORARY = re.compile(r"(^|/)\.[^/]+\.[A-Za-z0-9]{6}$")


def check_report(model, st, before, after, folder):
    """A report is whole or absent, and no temporary is left beside it."""
    left = [n for n in after["snap"] if TEMPORARY.search(n) and n not in before["snap"]]
    if left:
        yield "report: temporary left", "%s left after exit %d" % (left[0], st)
    name = model.report
    if not name:
        return
    path = os.path.join(folder, name)
    if st in (0, 3):
        data = content(folder, name)
        try:
            if model.report_format == "json":
                json.loads(data)
            else:
                xml.etree.ElementTree.fromstring(data)
        except Exception:  # noqa: BLE001 - any failure to parse is the finding
            yield "report: not whole", "%s does not parse after exit %d" % (name, st)
        return
    named = {model.ident(n) for a in model.actions for n, _ in a["reads"] + a["writes"]}
    named |= {model.ident("Vystup.txt")}
    if model.stdin[0] == "file":
        named.add(model.ident(model.stdin[1]))
    if model.stdout[0] == "append":
        named.add(model.ident(model.stdout[1]))
    if st == 1 and model.ident(name) not in named and os.path.isfile(path):
        yield "report: earlier report stands", "%s still there after exit 1" % name


def changed(a, b):
    return sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))


def check_whole(cmd, model, res, folder):
    """Every action was carried out: the files are whole, the verdict is right."""
    acts = model.actions
    n, m = 0, 0
    summaries = SUMMARY.findall(res.stderr)
    checked = [j for j, a in enumerate(acts) if a["kind"] == "run" and a["exp"]]
    if len(summaries) != len(checked):
        yield "verdict: summaries", "%d checked runs but %d summaries" % (len(checked), len(summaries))
        summaries = None
    failed_runs = 0
    tested = False  # a --test may mismatch too: exit 3 is then no violation
    for j, a in enumerate(acts):
        later_writes = lambda name: [k for k in model.written_at(model.ident(name)) if k >= j]
        if a["kind"] in ("load", "import"):
            data = read_data(model, folder, a["name"], later_writes)
            table = KNOWN_LOADS if a["kind"] == "load" else KNOWN_IMPORTS
            if data is None or n is None:
                n = m = None
            elif data in table:
                n, m = n + table[data][0], m + table[data][1]
            elif a["kind"] == "load" and b"<" not in data:
                pass
            else:
                n = m = None
            continue
        last_writer = lambda name, role: (model.ident(name) is not None and
                                          max(model.written_at(model.ident(name)), default=-1) == j and
                                          [r for x, r, w in a["write_ids"] if w == model.ident(name)] == [role])
        if a["kind"] in ("rand", "exh") and n is not None and last_writer(a["name"], "vector writer"):
            data = content(folder, a["name"])
            if a["kind"] == "exh":
                if n > 20:
                    yield "whole: exhaustive over 20 inputs", "%d inputs, yet exit 0" % n
                    continue
                want = b"\n".join(format(k, "0%db" % n).encode() if n else b"" for k in range(2 ** n))
                if data != want:
                    yield "whole: exhaustive vectors", "%s is not the %d vectors of %d inputs" % (a["name"], 2 ** n, n)
            else:
                c = a["count"]
                vecs = data.split(b"\n") if c else []
                if (c == 0 and data) or len(vecs) != c or any(len(v) != n or v.strip(b"01") for v in vecs):
                    yield "whole: random vectors", "%s does not hold %d vectors of %d characters" % (a["name"], c, n)
                elif math.ceil((len(data) + 1) / (n + 1)) != c:
                    yield ("whole: random vectors run as another count",
                           "%s holds %d vectors, but a run reads %d from it" % (
                               a["name"], c, math.ceil((len(data) + 1) / (n + 1))))
        if a["kind"] == "test":
            # Carried out (the command succeeded): one line per table row.
            tested = True
            out = a["out"]
            if out != "-" and last_writer(out, "output file") and m is not None:
                out_data = content(folder, out)
                lines = lines_of(out_data or b"")
                if out_data is None or len(lines) != TABLE_ROWS or not out_data.endswith(b"\n"):
                    yield "whole: test output lines", "%s holds %s lines, not %d" % (
                        out, "no" if out_data is None else len(lines), TABLE_ROWS)
                elif any((lambda e: e is None or len(e) != m)(entries(x, False)) for x in lines):
                    yield "whole: test output values", "%s has a line without %d values" % (out, m)
            continue
        if a["kind"] != "run":
            continue
        vec = read_data(model, folder, a["name"], later_writes)
        vectors = None
        if vec is not None and n is not None:
            vectors = math.ceil((len(vec) + 1) / (n + 1))
        out = a["out"]
        out_data = None
        if out != "-" and last_writer(out, "output file") and vectors is not None:
            out_data = content(folder, out)
            lines = lines_of(out_data or b"")
            if out_data is None or len(lines) != vectors or (vectors and not out_data.endswith(b"\n")):
                yield "whole: output lines", "%s holds %s lines, not %d" % (
                    out, "no" if out_data is None else len(lines), vectors)
                out_data = None
            elif any((lambda e: e is None or len(e) != m)(entries(x, False)) for x in lines):
                yield "whole: output values", "%s has a line without %d values" % (out, m)
        if a["vcd"] and last_writer(a["vcd"], "VCD file") and vectors is not None:
            data = content(folder, a["vcd"]) or b""
            steps = [int(x) for x in re.findall(rb"^#(\d+)$", data, re.M)]
            if (b"$enddefinitions $end\n" not in data or not data.endswith(b"\n")
                    or steps != list(range(vectors))):
                yield "whole: VCD", "%s does not end with time step #%d" % (a["vcd"], vectors - 1)
        if a["exp"]:
            s = summaries[checked.index(j)] if summaries else None
            mine = None
            exp_data = read_data(model, folder, a["exp"], later_writes)
            if out_data is not None and exp_data is not None and vec is not None:
                mine = expected_verdict(out_data, exp_data, vec, n, m)
            if s and mine is not None:
                theirs = (int(s[2]), int(s[3] or 0), 1 if s[4] else 0)
                if theirs != mine:
                    yield ("verdict: summary differs",
                           "action %d: the summary says %d mismatched, %d surplus, %d not compared; "
                           "the files give %d, %d, %d" % ((j + 1,) + theirs + mine))
            bad = (mine[0] + mine[1] > 0) if mine else (s and (int(s[2]) + int(s[3] or 0) > 0))
            failed_runs += bool(bad)
    if res.status == 3 and not failed_runs and not tested:
        yield "verdict: exit 3 without mismatch", "exit 3 but no checked run mismatched"
    if res.status == 0 and failed_runs:
        yield "verdict: exit 0 with mismatch", "exit 0 but %d checked runs mismatched" % failed_runs


def read_data(model, folder, name, later_writes):
    """The bytes an action read, when the files let us know them."""
    if name in ("-", "/dev/stdin"):
        if model.stdin_reads > 1:
            return None  # what each of several readers gets depends on how they open it
        if model.stdin[0] == "pipe":
            return model.stdin[1]
        if model.stdin[0] == "null":
            return b""
        name = model.stdin[1]
    if name == FIFO:
        return VEC
    if later_writes(name):
        return None
    return content(folder, name)


# --- driving it ---------------------------------------------------------------------

def case(binary, cmd, base, timeout, allow_writer_overwrite):
    folder = tempfile.mkdtemp(dir=base)
    setup_folder(folder)
    if cmd.stdout[0] == "append":
        open(os.path.join(folder, cmd.stdout[1]), "ab").close()  # the shell creates it
    model = Model(cmd, folder)
    model.resolve()
    every = {n for a in model.actions for n, _ in a["reads"] + a["writes"]}
    every |= {cmd.stdin[1]} if cmd.stdin[0] == "file" else set()
    every |= {cmd.stdout[1]} if cmd.stdout[0] == "append" else set()
    every = {n for n in every if n not in ("-", "/dev/stdin", "<stdout>", "", FIFO)}
    before = {"snap": snapshot(folder), "state": {n: state(folder, n) for n in every}}
    res = run_binary(binary, cmd, folder, timeout)
    after = {"snap": snapshot(folder)}
    found = list(check(cmd, model, res, before, after, folder, allow_writer_overwrite))
    shutil.rmtree(folder, ignore_errors=True)
    return res, found


def minimise(binary, cmd, sig, base, timeout, allow, budget):
    """Drops items, stdin and stdout redirections while the same violation stays."""
    tries = 0
    progress = True
    while progress and tries < budget:
        progress = False
        candidates = [cmd.without(i) for i in range(len(cmd.items))]
        if cmd.stdout[0] != "pipe":
            candidates.append(Command(cmd.items, cmd.stdin, ("pipe",), cmd.forms))
        if cmd.stdin[0] != "null":
            candidates.append(Command(cmd.items, ("null",), cmd.stdout, cmd.forms))
        candidates.append(Command(cmd.items, cmd.stdin, cmd.stdout, [0] * len(cmd.items)))
        for c in candidates:
            if tries >= budget or c.argv() == cmd.argv() and c.stdin == cmd.stdin and c.stdout == cmd.stdout:
                continue
            tries += 1
            if sig == "hang":
                tries += 5  # each try takes the whole time limit
            _, found = case(binary, c, base, timeout, allow)
            if any(s == sig for s, _ in found):
                cmd, progress = c, True
                break
    return cmd


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--binary", default=os.environ.get(
        "GATESIM", os.path.join(here, "..", "..", "build", "default", "gatesim")))
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--count", type=int, default=None, help="commands to run (default 300)")
    p.add_argument("--minutes", type=float, default=None, help="run for this long instead")
    p.add_argument("--timeout", type=float, default=10.0, help="seconds per command")
    p.add_argument("--minimise-budget", type=int, default=60, help="reruns per finding")
    p.add_argument("--allow-writer-overwrite", action="store_true",
                   help="let --random-vectors, --exhaustive-vectors and --dump write a file an "
                        "earlier action read (the help's rule names runs only)")
    p.add_argument("--setup", metavar="DIR", help="only write the fixture files into DIR")
    args = p.parse_args()
    if args.setup:
        setup_folder(args.setup)
        return 0
    binary = os.path.abspath(args.binary)
    seed = args.seed if args.seed is not None else random.randrange(2 ** 32)
    count = args.count if args.count is not None else (None if args.minutes else 300)
    deadline = time.monotonic() + args.minutes * 60 if args.minutes else None
    print("property_fuzz: seed %d, binary %s" % (seed, binary), flush=True)
    rng = random.Random(seed)
    statuses, findings = {}, {}
    started = time.monotonic()
    runs = 0
    base = tempfile.mkdtemp(prefix="gatesim_property_fuzz.")
    try:
        while (count is None or runs < count) and (deadline is None or time.monotonic() < deadline):
            cmd = generate(rng)
            res, found = case(binary, cmd, base, args.timeout, args.allow_writer_overwrite)
            runs += 1
            statuses[res.status] = statuses.get(res.status, 0) + 1
            for sig, msg in found:
                if sig in findings:
                    findings[sig][0] += 1
                    continue
                small = minimise(binary, cmd, sig, base, args.timeout, args.allow_writer_overwrite,
                                 args.minimise_budget)
                res2, found2 = case(binary, small, base, args.timeout, args.allow_writer_overwrite)
                msg2 = next((m for s, m in found2 if s == sig), msg)
                findings[sig] = [1, runs, cmd, small, msg2, res2]
                print("FOUND [%s] at command %d: %s\n  %s\n  exit %s; stderr: %s" % (
                    sig, runs, msg2, small.shell(), res2.status,
                    res2.stderr.decode(errors="replace").strip().replace("\n", " | ")[:300]), flush=True)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    took = time.monotonic() - started
    print("property_fuzz: %d commands in %.1f s (%.1f/s), seed %d; exit statuses: %s" % (
        runs, took, runs / took if took else 0, seed,
        ", ".join("%s: %d" % (k, v) for k, v in sorted(statuses.items(), key=str))))
    if findings:
        print("property_fuzz: %d kinds of violation (replay: %s --setup DIR; cd DIR; then the line):"
              % (len(findings), shlex.quote(os.path.abspath(__file__))))
        for sig, (times, first, _, small, msg, _) in findings.items():
            print("  [%s] %d times, first at command %d: %s\n    %s" % (sig, times, first, msg, small.shell()))
        return 1
    print("property_fuzz: nothing found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
