#!/usr/bin/env python3
"""Names the stack frames of a log: function, source file and line.

The application writes each frame as its module and the offset in it, "(stelo+0x1a2b3c)", and
after the frames of a trace a line "modules: <path> build id <hex>, ..." naming where each module
was and which build it was. A test program's crash stack on standard error is read too. This reads log files (or standard input) and writes them to standard
output with every frame it can name replaced by "<function> (<file>:<line>)", inlined calls
joined by " inlined in ". The names come from the build's own debug information through addr2line
(binutils), read here, never on the user's machine.

A module is read from the path its trace names, or from a file of the same name under a folder
given with --search (a copy of the build, say); where the log gives a build id, only a file with
that build id is used, and the frames of a module whose file has another build id stay as they are.

    scripts/symbolize-log.py [--search DIR]... [LOG]...
"""

import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

FRAME = re.compile(r"#(\d+)(\s+)(.*?) \(([^()\s]+)\+0x([0-9a-f]+)\)")
# A test program's crash stack (glibc's backtrace_symbols_fd): "<path>(+0x<offset>)[0x<address>]",
# the offset a return address.
CRASH_FRAME = re.compile(r"([^()\s]+)\(\+0x([0-9a-f]+)\) ?\[0x[0-9a-f]+\]$")
MODULES = re.compile(r"modules: (.*)$")
MODULE_ENTRY = re.compile(r"(/[^,]*?) build id ([0-9a-f]+|none)")
BUILD_ID = re.compile(r"Build ID: ([0-9a-f]+)")
DISCRIMINATOR = re.compile(r" \(discriminator \d+\)$")
SOURCE_ROOT = str(Path(__file__).resolve().parent.parent) + "/"


def warn(text):
    print(f"symbolize-log: {text}", file=sys.stderr)


def modules_of(line):
    """The modules line's table: file name -> (path, build id or None), or None."""
    match = MODULES.search(line)
    if not match:
        return None
    table = {}
    for path, build_id in MODULE_ENTRY.findall(match.group(1)):
        table[os.path.basename(path)] = (path, None if build_id == "none" else build_id)
    return table


class Resolver:
    """Finds the file of a module and checks its build id, each once."""

    def __init__(self, search_dirs):
        self.search_dirs = search_dirs
        self.build_ids = {}
        self.found = {}
        self.warned = set()

    def build_id(self, path):
        if path not in self.build_ids:
            result = subprocess.run(["readelf", "-n", "--wide", path], capture_output=True, text=True)
            match = BUILD_ID.search(result.stdout)
            self.build_ids[path] = match.group(1) if match else None
        return self.build_ids[path]

    def candidates(self, name, logged_path):
        if logged_path:
            yield logged_path
        for folder in self.search_dirs:
            for root, _, files in os.walk(folder):
                if name in files:
                    yield os.path.join(root, name)

    def file_of(self, name, entry):
        """The file to name `name`'s frames from, or None."""
        key = (name, entry)
        if key not in self.found:
            self.found[key] = self.find(name, entry)
        return self.found[key]

    def find(self, name, entry):
        logged_path, logged_id = entry if entry else (None, None)
        seen = False
        for candidate in self.candidates(name, logged_path):
            if not os.path.isfile(candidate):
                continue
            seen = True
            if logged_id is None or self.build_id(candidate) == logged_id:
                if logged_id is None:
                    self.warn_once(name, f"{candidate}: the log gives no build id for {name}; not checked")
                return candidate
            self.warn_once(
                candidate,
                f"{candidate}: build id {self.build_id(candidate)}, the log's is {logged_id}; "
                f"its frames stay as they are (--search a folder holding that build)")
        if not seen:
            self.warn_once(name, f"{name}: no file found; its frames stay as they are")
        return None

    def warn_once(self, key, text):
        if key not in self.warned:
            self.warned.add(key)
            warn(text)


def relative(location):
    location = DISCRIMINATOR.sub("", location)
    return location[len(SOURCE_ROOT):] if location.startswith(SOURCE_ROOT) else location


def has_symbol_table(path):
    result = subprocess.run(["readelf", "-S", "--wide", path], capture_output=True, text=True)
    return " .symtab " in result.stdout


def symbolize(path, offsets):
    """offset -> list of (function, location), innermost first, for the offsets addr2line knows."""
    # Without a symbol table addr2line takes the nearest exported name before an address, often
    # another function's; the log already has the exported names.
    names_without_lines = has_symbol_table(path)
    addresses = sorted(offsets)
    result = subprocess.run(["addr2line", "-a", "-C", "-f", "-i", "-e", path] +
                            [hex(offset) for offset in addresses], capture_output=True, text=True)
    named = {}
    current = None
    lines = result.stdout.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].startswith("0x"):
            current = int(lines[i], 16)
            named[current] = []
            i += 1
            continue
        if current is None or i + 1 >= len(lines):
            break
        function, location = lines[i], lines[i + 1]
        # Code without line tables (a static library's) may still have its function's name.
        if function != "??" and (names_without_lines or not location.startswith("??")):
            named[current].append((function, None if location.startswith("??") else relative(location)))
        i += 2
    return {offset: calls for offset, calls in named.items() if calls}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--search", action="append", default=[], metavar="DIR",
                        help="a folder to look for module files in, by their file name")
    parser.add_argument("logs", nargs="*", help="log files (standard input when none)")
    arguments = parser.parse_args()

    lines = []
    if arguments.logs:
        for log in arguments.logs:
            with open(log, encoding="utf-8", errors="replace") as file:
                lines.extend(file.read().splitlines())
    else:
        lines = sys.stdin.read().splitlines()

    # Each line's frames take the modules line that ends their trace, or the last one seen.
    tables = [None] * len(lines)
    pending = []
    last_table = {}
    for index, line in enumerate(lines):
        table = modules_of(line)
        if FRAME.search(line):
            pending.append(index)
        if table is not None:
            last_table = table
        if table is not None or not FRAME.search(line):
            for waiting in pending:
                tables[waiting] = last_table
            pending.clear()
    for waiting in pending:
        tables[waiting] = last_table

    resolver = Resolver(arguments.search)
    wanted = {}
    for index, line in enumerate(lines):
        for match in FRAME.finditer(line):
            name = match.group(4)
            path = resolver.file_of(name, tables[index].get(name))
            if path:
                wanted.setdefault(path, set()).add(int(match.group(5), 16))
        if match := CRASH_FRAME.search(line):
            path = resolver.file_of(os.path.basename(match.group(1)), (match.group(1), None))
            if path:
                wanted.setdefault(path, set()).add(int(match.group(2), 16) - 1)
    names = {path: symbolize(path, offsets) for path, offsets in wanted.items()}

    def calls_text(calls, module_location):
        return " inlined in ".join(f"{function} ({location or module_location})" for function, location in calls)

    def named_frame(match, table):
        name, offset = match.group(4), int(match.group(5), 16)
        path = resolver.file_of(name, table.get(name))
        calls = names.get(path, {}).get(offset) if path else None
        if not calls:
            return match.group(0)
        return f"#{match.group(1)}{match.group(2)}{calls_text(calls, f'{name}+0x{offset:x}')}"

    def named_crash_frame(match):
        path = resolver.file_of(os.path.basename(match.group(1)), (match.group(1), None))
        calls = names.get(path, {}).get(int(match.group(2), 16) - 1) if path else None
        if not calls:
            return match.group(0)
        return f"{match.group(0)} {calls_text(calls, 'no line')}"

    for index, line in enumerate(lines):
        if tables[index] is not None:
            line = FRAME.sub(lambda match: named_frame(match, tables[index]), line)
        print(CRASH_FRAME.sub(named_crash_frame, line))


if __name__ == "__main__":
    main()
