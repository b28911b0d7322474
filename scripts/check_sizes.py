#!/usr/bin/env python3
"""Fails when a C++ source file under src/ has more than 600 lines or a
function body of more than 50 lines (from its opening line to its closing
brace), so that files stay one concept each and functions readable.

The functions are found by their layout, which clang-format makes regular:
a line that opens a body with '{' after a parameter list, and the first
line after it that closes at the same indentation."""
import pathlib
import re
import sys

MAX_FILE_LINES = 600
MAX_FUNCTION_LINES = 50
KEYWORDS = ("if", "for", "while", "switch", "catch", "namespace", "class", "struct", "enum",
            "union", "extern", "else", "do", "return")
OPENING = re.compile(r"^(\s*)(?!(?:%s)\b)[^\s#/].*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?"
                     r"(?:->\s*[\w:<>]+\s*)?(?::.*)?\{$" % "|".join(KEYWORDS))


def long_functions(lines):
    for number, line in enumerate(lines):
        match = OPENING.match(line)
        if not match or "=" in line.split("(")[0] or line.rstrip().endswith("[&]{"):
            continue
        start = number
        # A signature over several lines: its first line gives the indentation.
        while start > 0 and lines[start - 1].rstrip().endswith((",", "(", "&&", "||", "+")):
            start -= 1
        indent = re.match(r"^(\s*)", lines[start]).group(1)
        for end in range(number + 1, len(lines)):
            if lines[end].startswith(indent + "}") and not lines[end].startswith(indent + "} "):
                if end - start + 1 > MAX_FUNCTION_LINES:
                    yield start + 1, end - start + 1, lines[start].strip()
                break
            if lines[end].strip() and not lines[end].startswith(indent + " ") and \
                    not lines[end].startswith(indent + "}"):
                break


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    problems = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cc", ".h"):
            continue
        lines = path.read_text(errors="replace").split("\n")
        if len(lines) > MAX_FILE_LINES:
            problems.append(f"{path}: {len(lines)} lines (at most {MAX_FILE_LINES})")
        for line, length, text in long_functions(lines):
            problems.append(f"{path}:{line}: a function of {length} lines (at most "
                            f"{MAX_FUNCTION_LINES}): {text}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
