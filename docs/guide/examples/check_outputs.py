#!/usr/bin/env python3
"""Checks that the output the guide's pages quote is what the examples print.

A line "<!-- output: NAME.txt -->" in docs/guide/*.md must be followed by a
block of lines indented by four spaces whose text, unindented, equals
docs/guide/examples/expected/NAME.txt, the output CI compares each example's
run with. Every expected file must be quoted by some page.
"""
import pathlib
import re
import sys

MARKER = re.compile(r"^<!-- output: ([A-Za-z0-9_]+\.txt) -->$")


def quoted_block(lines, start):
    """The indented lines from start on, unindented, each ended by a newline."""
    block = []
    k = start
    while k < len(lines) and lines[k].startswith("    "):
        block.append(lines[k][4:] + "\n")
        k += 1
    return "".join(block)


def main():
    guide = pathlib.Path(sys.argv[1])
    expected_dir = guide / "examples" / "expected"
    errors = []
    quoted = set()
    for page in sorted(guide.glob("*.md")):
        lines = page.read_text(encoding="utf-8").split("\n")
        for k, line in enumerate(lines):
            found = MARKER.match(line)
            if not found:
                continue
            name = found.group(1)
            quoted.add(name)
            source = expected_dir / name
            if not source.is_file():
                errors.append(f"{page.name}:{k + 1}: no file examples/expected/{name}")
            elif quoted_block(lines, k + 1) != source.read_text(encoding="utf-8"):
                errors.append(f"{page.name}:{k + 1}: quoted output differs from expected/{name}")
    for source in sorted(expected_dir.glob("*.txt")):
        if source.name not in quoted:
            errors.append(f"expected/{source.name} is quoted by no page")
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
