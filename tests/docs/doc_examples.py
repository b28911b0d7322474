#!/usr/bin/env python3
"""Runs the shell examples of a document against the built gatesim.

The examples are taken from the document itself, so the two cannot drift:

- Markdown (README.md, docs/*.md): a fenced block whose first line starts
  with "$ " is a transcript: its commands run, and what they print (standard
  output and error together) and their exit status must be what the block
  shows ("$ echo $?" after a command shows its status). A ```sh block
  without "$ " holds commands that show no output: each must exit with 0.
- A manual page (roff: the generated gatesim.1 or its .h2m source): the
  EXAMPLES section's .nf/.fi blocks, and lines there that start with
  "gatesim ", are read the same way.

Each example runs in a fresh temporary folder holding a copy of examples/,
with the gatesim under test first on PATH, through Cram (one .t file per
example, kept with --keep). Markers just before a block, invisible when
rendered (<!-- doctest: ... --> in Markdown, .\\" doctest: ... in roff):

  skip REASON               the block is not run (a window, the network, root)
  skip-command WORD REASON  the block's commands named WORD are not run
  setup COMMAND             a shell command run first, in the folder; it must
                            succeed and print nothing; "fixture NAME..."
                            copies tests/docs/fixtures/NAME (a folder: its
                            contents) into the folder
  setup-each COMMAND        as setup, for this and every later example
  output [STATUS]           this block (not itself an example) is what the
                            previous example's last command prints, and
                            STATUS (default 0) its exit status

Usage: doc_examples.py --gatesim BINARY --root CHECKOUT [--cram CRAM]
                       [--timeout SECONDS] [--keep DIR] DOCUMENT
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

MARKER_WORDS = ("skip", "skip-command", "setup", "setup-each", "output")
TRANSCRIPT_LANGS = ("", "sh", "bash", "shell", "console", "shell-session")
COMMAND_LANGS = ("sh", "bash", "shell")


class DocumentError(Exception):
    """A marker or block that cannot be read; names the document's line."""


@dataclass
class Command:
    line: int  # the document's line of the command's first line
    text: list  # the command's lines, continuation lines included
    role: str  # "prepare", "setup", "example" or "run-only"
    output: list = field(default_factory=list)
    status: int = 0
    shown: list = None  # the lines as the document shows them, when text differs


@dataclass
class Example:
    line: int
    kind: str  # "transcript" or "commands"
    commands: list = field(default_factory=list)
    setup: list = field(default_factory=list)  # (line, command)
    skip: str = ""
    skipped_commands: list = field(default_factory=list)  # (line, text, reason)


@dataclass
class Marker:
    line: int
    word: str
    argument: str


@dataclass
class Block:
    line: int  # the line of the first line inside the block
    lang: str
    lines: list
    markers: list


# --- reading the documents ------------------------------------------------

MD_FENCE = re.compile(r"^\s*```\s*([\w-]*)\s*$")
MD_MARKER = re.compile(r"<!--\s*doctest:\s*(.*?)\s*-->", re.S)


def markdown_blocks(text):
    """The fenced blocks of a Markdown text, each with the markers before it."""
    lines = text.splitlines()
    pending, i = [], 0
    while i < len(lines):
        line = lines[i]
        if line.lstrip().startswith("<!--") and "doctest:" in line:
            start = i
            while "-->" not in lines[i]:
                i += 1
                if i == len(lines):
                    raise DocumentError(f"{start + 1}: doctest marker without its -->")
            body = "\n".join(lines[start : i + 1])
            match = MD_MARKER.search(body)
            if not match:
                raise DocumentError(f"{start + 1}: cannot read this doctest marker")
            pending.append(parse_marker(start + 1, match.group(1)))
        elif MD_FENCE.match(line):
            lang = MD_FENCE.match(line).group(1)
            indent = len(line) - len(line.lstrip())
            start = i + 1
            i += 1
            while i < len(lines) and not re.match(r"^\s*```\s*$", lines[i]):
                i += 1
            body = [x[indent:] if not indent or x[:indent].isspace() else x.lstrip()
                    for x in lines[start:i]]
            yield Block(start + 1, lang, body, pending)
            pending = []
        elif line.strip():
            check_followed(pending)
        i += 1
    check_followed(pending)
    yield Block(len(lines) + 1, "end", [], pending)


ROFF_ESCAPES = [
    (r"\(aq", "'"), (r"\(dq", '"'), (r"\(em", "--"), (r"\(en", "-"), (r"\-", "-"),
    (r"\&", ""), (r"\ ", " "), (r"\fB", ""), (r"\fI", ""), (r"\fR", ""), (r"\fP", ""),
    (r"\e", "\\"),
]


def unroff(line):
    out, i = [], 0
    while i < len(line):
        for escape, plain in ROFF_ESCAPES:
            if line.startswith(escape, i):
                out.append(plain)
                i += len(escape)
                break
        else:
            out.append(line[i])
            i += 1
    return "".join(out)


def roff_blocks(text):
    """The examples of a manual page's EXAMPLES section: each .nf/.fi block,
    and each line outside them that starts with "gatesim " or "$ "."""
    lines = text.splitlines()
    section, pending, i = None, [], 0
    while i < len(lines):
        line = lines[i]
        # .SH in a page, [NAME] (or [<NAME], [>NAME], [=NAME]) in help2man's include file
        heading = (re.match(r'^\.SH\s+"?([^"]*)"?\s*$', line)
                   or re.match(r"^\[[<>=]?([^\]]+)\]\s*$", line))
        if heading:
            check_followed(pending)
            section = heading.group(1).strip().upper()
        elif section != "EXAMPLES":
            pass
        elif re.match(r'^\.\\"\s*doctest:', line):
            pending.append(parse_marker(i + 1, line.split("doctest:", 1)[1].strip()))
        elif line.startswith(".nf"):
            start = i + 1
            i += 1
            while i < len(lines) and not lines[i].startswith(".fi"):
                i += 1
            body = [unroff(x) for x in lines[start:i] if not x.startswith(".")]
            yield Block(start + 1, "sh", body, pending)
            pending = []
        elif not line.startswith("."):
            plain = unroff(line)
            if plain.startswith("gatesim ") or plain.startswith("$ "):
                yield Block(i + 1, "sh", [plain], pending)
                pending = []
        i += 1
    check_followed(pending)
    yield Block(len(lines) + 1, "end", [], pending)


def check_followed(pending):
    """Markers other than setup-each belong to the block right after them."""
    stray = [x for x in pending if x.word != "setup-each"]
    if stray:
        raise DocumentError(f"{stray[0].line}: doctest marker not followed by an example block")


def parse_marker(line, body):
    word, _, argument = body.partition(" ")
    if word not in MARKER_WORDS:
        raise DocumentError(f"{line}: unknown doctest marker {word!r} (known: {', '.join(MARKER_WORDS)})")
    argument = argument.strip()
    if word in ("skip", "skip-command", "setup", "setup-each") and not argument:
        raise DocumentError(f"{line}: doctest marker {word!r} needs an argument")
    if word == "skip-command" and len(argument.split(None, 1)) < 2:
        raise DocumentError(f"{line}: 'skip-command WORD REASON' needs a reason")
    if word == "output" and argument and not argument.isdigit():
        raise DocumentError(f"{line}: 'output' takes an exit status, not {argument!r}")
    return Marker(line, word, argument)


# --- blocks into examples -------------------------------------------------


def transcript_commands(block):
    commands, i = [], 0
    lines = block.lines
    while i < len(lines):
        line, number = lines[i], block.line + i
        if line.startswith("$ "):
            text = [line[2:]]
            while text[-1].endswith("\\") and i + 1 < len(lines) and not lines[i + 1].startswith("$ "):
                i += 1
                text.append(lines[i].removeprefix("> "))
            while i + 1 < len(lines) and lines[i + 1].startswith("> "):
                i += 1
                text.append(lines[i][2:])
            commands.append(Command(number, text, "example"))
        elif commands:
            commands[-1].output.append(line)
        elif line.strip():
            raise DocumentError(f"{number}: a transcript starts with a '$ ' command")
        i += 1
    if commands:
        while commands[-1].output and not commands[-1].output[-1].strip():
            commands[-1].output.pop()
    # "$ echo $?" shows the exit status of the command before it.
    folded = []
    for command in commands:
        shown = [x for x in command.output if x.strip()]
        if (command.text == ["echo $?"] and folded and len(shown) == 1
                and shown[0].strip().isdigit()):
            folded[-1].status = int(shown[0])
        else:
            folded.append(command)
    return folded


def shell_commands(block):
    """The logical commands of a ```sh block: lines joined at a trailing
    backslash, blank lines and comment lines left out."""
    commands, current = [], None
    for offset, line in enumerate(block.lines):
        if current is None:
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            current = Command(block.line + offset, [], "run-only")
        current.text.append(line)
        if not line.endswith("\\"):
            commands.append(current)
            current = None
    if current is not None:
        commands.append(current)
    return commands


def examples_of(blocks):
    examples, setup_each = [], []
    for block in blocks:
        markers = {}
        for marker in block.markers:
            markers.setdefault(marker.word, []).append(marker)
        for marker in markers.get("setup-each", []):
            setup_each.append((marker.line, marker.argument))
        if "output" in markers:
            marker = markers["output"][0]
            if not examples or examples[-1].skip or not examples[-1].commands:
                raise DocumentError(f"{marker.line}: 'output' follows no example that runs")
            last = examples[-1].commands[-1]
            last.role, last.output = "example", list(block.lines)
            last.status = int(marker.argument or 0)
            continue
        if block.lang == "end":
            continue
        first = next((x for x in block.lines if x.strip()), "")
        if block.lang in TRANSCRIPT_LANGS and first.startswith("$ "):
            example = Example(block.line, "transcript", transcript_commands(block))
        elif block.lang in COMMAND_LANGS:
            example = Example(block.line, "commands", shell_commands(block))
        else:
            stray = [x for x in block.markers if x.word != "setup-each"]
            if stray:
                raise DocumentError(f"{stray[0].line}: doctest marker before a block that is no example")
            continue
        example.setup = list(setup_each)
        example.setup += [(m.line, m.argument) for m in markers.get("setup", [])]
        if "skip" in markers:
            example.skip = markers["skip"][0].argument
        for marker in markers.get("skip-command", []):
            word, reason = marker.argument.split(None, 1)
            kept = []
            for command in example.commands:
                if command.text[0].split()[0] == word:
                    example.skipped_commands.append((command.line, command.text[0], reason))
                else:
                    kept.append(command)
            example.commands = kept
        examples.append(example)
    return examples


# --- examples into Cram tests ---------------------------------------------

CRAM_SUFFIXES = (" (re)", " (glob)", " (esc)", " (no-eol)")
NEEDS_ESCAPE = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f-\xff]")
ESCAPE = re.compile(rb"[\x00-\x09\x0b-\x1f\\\x7f-\xff]")


def cram_line(line):
    """An expected output line as Cram matches it literally."""
    raw = line.encode("utf-8")
    if not NEEDS_ESCAPE.search(raw) and not line.endswith(CRAM_SUFFIXES):
        return line

    def one(match):
        byte = match.group(0)
        return {b"\\": b"\\\\", b"\r": b"\\r", b"\t": b"\\t"}.get(byte, b"\\x%02x" % byte[0])

    return ESCAPE.sub(one, raw).decode("ascii") + " (esc)"


def uncram_line(line):
    if line.endswith(" (esc)"):
        import codecs
        return codecs.escape_decode(line[: -len(" (esc)")].encode("ascii"))[0].decode("utf-8", "replace")
    return line.removesuffix(" (no-eol)")


PREPARE = [
    'cp -R "$DOCTEST_ROOT/examples" examples',
    'fixture() { for name in "$@"; do f=$DOCTEST_ROOT/tests/docs/fixtures/$name; '
    'if [ -d "$f" ]; then cp -R "$f/." .; else cp "$f" .; fi || return; done; }',
]


def runnable(example):
    """The commands Cram runs for an example, prepare and setup first."""
    commands = [Command(example.line, [text], "prepare") for text in PREPARE]
    commands += [Command(line, text.splitlines(), "setup") for line, text in example.setup]
    for command in example.commands:
        # Cram feeds the script through standard input, so no example may read it.
        text = ["{ " + command.text[0], *command.text[1:]]
        if command.role == "run-only":
            # Only the exit status counts; what it printed is shown if it fails.
            log = '"$CRAMTMP/doctest-output"'
            text.append(f"}} </dev/null >{log} 2>&1 || {{ s=$?; cat {log}; (exit $s); }}")
        else:
            text.append("} </dev/null")
        commands.append(Command(command.line, text, command.role, command.output,
                                command.status, command.text))
    return commands


def cram_test(document, example, commands):
    out = [f"Example at {document}:{example.line}"]
    for command in commands:
        out.append(f"  $ {command.text[0]}")
        out += [f"  > {x}" for x in command.text[1:]]
        out += ["  " + cram_line(x) for x in command.output]
        if command.status:
            out.append(f"  [{command.status}]")
    return "\n".join(out) + "\n"


def transcript_outputs(text):
    """Per command of a Cram file (in order), the output lines shown."""
    outputs = []
    for line in text.splitlines():
        if line.startswith("  $ "):
            outputs.append([])
        elif line.startswith("  > ") and outputs:
            continue
        elif line.startswith("  ") and outputs:
            outputs[-1].append(line[2:])
    return outputs


# --- running --------------------------------------------------------------


def run_example(document, example, cram, work, env, timeout):
    """None when the example passes, else a report of what differs."""
    commands = runnable(example)
    test = work / f"example-{example.line}.t"
    test.write_text(cram_test(document, example, commands), encoding="utf-8")
    try:
        process = subprocess.Popen(
            [cram, "--shell=/bin/bash", "--keep-tmpdir", "--quiet", str(test)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, cwd=work,
            start_new_session=True)
        log, _ = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return [f"{document}:{example.line}: the example did not finish within {timeout} s"]
    err = Path(str(test) + ".err")
    if process.returncode == 0 and not err.exists():
        return None
    if not err.exists():
        return [f"{document}:{example.line}: cram failed:", log.decode("utf-8", "replace")]
    actual = transcript_outputs(err.read_text(encoding="utf-8", errors="replace"))
    report = []
    for command, got in zip(commands, actual):
        want = [cram_line(x) for x in command.output]
        if command.status:
            want.append(f"[{command.status}]")
        if got == want:
            continue
        got = [uncram_line(x) for x in got]
        want = list(command.output) + ([f"[{command.status}]"] if command.status else [])
        what = {
            "prepare": "preparing the folder failed",
            "setup": "a doctest setup command failed",
            "run-only": "the command failed (a ```sh command must exit with 0)",
            "example": "the output differs",
        }[command.role]
        shown = example.commands[0] if command.role == "prepare" and example.commands else command
        report.append(f"{document}:{shown.line}: {what}")
        report.append("  $ " + "\n  > ".join(command.shown or command.text))
        report.append("  expected (from the document; [N] is the exit status):")
        report += [f"    {x}" for x in want] or ["    (nothing, exit status 0)"]
        report.append("  actual:")
        report += [f"    {x}" for x in got] or ["    (nothing, exit status 0)"]
        if command.role == "example":
            report.append("  diff:")
            report += ["    " + x for x in difflib.unified_diff(want, got, "expected", "actual", lineterm="")]
        break  # later commands depend on this one
    return report or [f"{document}:{example.line}: cram failed:", log.decode("utf-8", "replace")]


def read_examples(path):
    text = path.read_text(encoding="utf-8")
    if path.suffix == ".md":
        return examples_of(markdown_blocks(text))
    return examples_of(roff_blocks(text))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--gatesim", required=True, type=Path)
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--cram", default=shutil.which("cram3") or shutil.which("cram"))
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--keep", type=Path, help="write the .t files and folders here")
    parser.add_argument("document", type=Path)
    args = parser.parse_args()
    root = args.root.resolve()
    try:
        shown = args.document.resolve().relative_to(root)
    except ValueError:
        shown = args.document
    if not args.cram:
        print("cram3 not found (Debian package python3-cram)")
        return 77
    if not args.document.exists():
        print(f"{shown}: not built (the manual page comes with the target gatesim_documents)")
        return 77
    try:
        examples = read_examples(args.document)
    except DocumentError as error:
        print(f"FAIL {shown}:{error}")
        return 1

    work = Path(tempfile.mkdtemp(prefix="gatesim-doctest-")) if not args.keep else args.keep
    work.mkdir(parents=True, exist_ok=True)
    (work / "bin").mkdir(exist_ok=True)
    link = work / "bin" / "gatesim"
    if link.is_symlink() or link.exists():
        link.unlink()
    link.symlink_to(args.gatesim.resolve())
    (work / "tmp").mkdir(exist_ok=True)
    (work / "home").mkdir(exist_ok=True)
    env = dict(os.environ, PATH=f"{work / 'bin'}{os.pathsep}{os.environ.get('PATH', '')}",
               TMPDIR=str(work / "tmp"), HOME=str(work / "home"), DOCTEST_ROOT=str(root))
    failed = 0
    try:
        for example in examples:
            if example.skip:
                print(f"skip {shown}:{example.line}: {example.skip}")
                continue
            report = run_example(shown, example, args.cram, work, env, args.timeout)
            if report is None:
                print(f"ok   {shown}:{example.line}")
            else:
                failed += 1
                print("FAIL " + "\n".join(report))
            for line, text, reason in example.skipped_commands:
                print(f"skip {shown}:{line}: {text} ({reason})")
    finally:
        if not args.keep:
            subprocess.run(["chmod", "-R", "u+w", str(work)], check=False)
            shutil.rmtree(work, ignore_errors=True)
    ran = sum(1 for x in examples if not x.skip)
    print(f"{shown}: {ran} examples run, {failed} failed, {len(examples) - ran} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
