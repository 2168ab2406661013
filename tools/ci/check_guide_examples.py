#!/usr/bin/env python3
"""Checks that the guide's code blocks are its example files, word for word.

Every ```c block in docs/guide/*.md must follow a line
"<!-- example: NAME.c -->" and equal docs/guide/examples/NAME.c, which CI
builds. A ```c block without that marker fails, so no untested code reaches
a page.
"""
import pathlib
import re
import sys

MARKER = re.compile(r"^<!-- example: ([A-Za-z0-9_]+\.c) -->$")


def check_page(page, examples):
    errors = []
    lines = page.read_text(encoding="utf-8").split("\n")
    pending = None
    k = 0
    while k < len(lines):
        line = lines[k]
        found = MARKER.match(line)
        if found:
            pending = found.group(1)
        elif line.startswith("```c"):
            end = k + 1
            while end < len(lines) and lines[end] != "```":
                end += 1
            if end == len(lines):
                errors.append(f"{page.name}:{k + 1}: code block not closed")
                break
            body = "\n".join(lines[k + 1:end]) + "\n"
            if pending is None:
                errors.append(f"{page.name}:{k + 1}: ```c block without an example marker")
            else:
                source = examples / pending
                if not source.is_file():
                    errors.append(f"{page.name}:{k + 1}: no file examples/{pending}")
                elif source.read_text(encoding="utf-8") != body:
                    errors.append(f"{page.name}:{k + 1}: block differs from examples/{pending}")
            pending = None
            k = end
        k += 1
    return errors


def main():
    guide = pathlib.Path(sys.argv[1])
    errors = []
    for page in sorted(guide.glob("*.md")):
        errors += check_page(page, guide / "examples")
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
