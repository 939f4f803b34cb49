#!/usr/bin/env python3
"""Fails when a source file includes a header its folder may not use.

A folder may include its own headers, the folders its line of tools/layers.txt names, and of
those only what its CMake target links (DEPS, followed through the linked targets). A test that
starts a program of app/ needs it among its target's TEST_PROGRAMS, so that building the tests
builds the program. The build writes the targets, their folders, DEPS and TEST_PROGRAMS to the
file given with --targets.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
PROGRAM = re.compile(r'[/"](chess-[a-z-]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def read_layers(path):
    layers = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, uses = line.partition(":")
            if not sep:
                sys.exit(f"{path}:{number}: expected 'folder: may use ...'")
            layers[folder.strip()] = uses.split()
    return layers


def read_targets(path):
    """target -> (folders, deps, test programs, test deps), from lines of five tab-separated
    fields."""
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                continue
            name, folders, deps, programs, test_deps = parts
            targets[name] = ([os.path.normpath(d) for d in folders.split(";") if d],
                             [d for d in deps.split(";") if d],
                             [p for p in programs.split(";") if p],
                             [d for d in test_deps.split(";") if d])
    return targets


def linked_folders(targets, name):
    """The folders of a target and of every chess target it links, directly or not."""
    seen, stack, folders = set(), [name], []
    while stack:
        current = stack.pop()
        if current in seen or current not in targets:
            continue
        seen.add(current)
        own, deps = targets[current][0], targets[current][1]
        folders.extend(own)
        stack.extend(deps)
    return folders


def under(path, folder):
    return folder in ("", ".") or path == folder or path.startswith(folder.rstrip("/") + "/")


class Checker:
    def __init__(self, root, layers, targets):
        self.root = root
        self.layers = layers
        self.targets = targets
        # Each target's folders, longest first, to find the target a file belongs to.
        self.owners = sorted(((d, t) for t, v in targets.items() for d in v[0]),
                             key=lambda x: -len(x[0]))
        self.programs = {t for t, v in targets.items() if any(under(d, "app") for d in v[0])}
        self.linked = {t: linked_folders(targets, t) for t in targets}
        # Tests see what their target links and what their test program links besides.
        self.test_linked = {t: self.linked[t] + [f for d in v[3] for f in linked_folders(targets, d)]
                            for t, v in targets.items()}
        self.scanned = {}

    def owner(self, path):
        for folder, target in self.owners:
            if under(path, folder):
                return target
        return None

    def resolve(self, source, quote, name):
        """The included file as a path from the root, or None for a header from outside."""
        top = name.split("/", 1)[0]
        if top in self.layers:
            return os.path.normpath(name)
        if quote == '"':
            beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
            if os.path.exists(os.path.join(self.root, beside)):
                return beside
        return None

    def allowed(self, source, included):
        if "/tests/" in source and under(included, "testing"):
            return True
        folder = source.split("/", 1)[0]
        target = self.owner(source)
        # A file sees its target's folders and what that target links; a file that no target
        # builds (a header-only helper) sees what its folder's line allows.
        linked = self.test_linked if "/tests/" in source else self.linked
        reachable = target is None or any(under(included, d) for d in linked[target])
        if included.split("/", 1)[0] == folder:
            return reachable
        return reachable and any(under(included, use) for use in self.layers.get(folder, []))

    def scan(self, source):
        """(line number, quote, name) of each include, and (line number, program) of each
        program of app/ the file names, read once per file."""
        if source not in self.scanned:
            includes, programs = [], []
            with open(os.path.join(self.root, source), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    programs.extend((number, p) for p in PROGRAM.findall(line)
                                    if p in self.programs)
                    match = INCLUDE.match(line)
                    if match:
                        includes.append((number, match.group(1), match.group(2)))
            self.scanned[source] = (includes, programs)
        return self.scanned[source]

    def started(self, source, seen):
        """The programs a test file starts itself or through the test headers it includes."""
        seen.add(source)
        includes, programs = self.scan(source)
        found = {p for _, p in programs}
        for _, quote, name in includes:
            included = self.resolve(source, quote, name)
            if (included and "/tests/" in included and included not in seen
                    and os.path.exists(os.path.join(self.root, included))):
                found |= self.started(included, seen)
        return found

    def check(self, source):
        problems = []
        folder = source.split("/", 1)[0]
        target = self.owner(source)
        includes, _ = self.scan(source)
        if "/tests/" in source and not under(source, "app") and source.endswith(".cpp"):
            declared = set(self.targets[target][2]) if target else set()
            for program in sorted(self.started(source, set()) - declared):
                problems.append(f"{source}: starts {program} (itself or through a test header), "
                                f"which {target or folder} does not list in TEST_PROGRAMS")
        for number, quote, name in includes:
            included = self.resolve(source, quote, name)
            if included is None or self.allowed(source, included):
                continue
            uses = " ".join(self.layers.get(folder, [])) or "nothing outside itself"
            problems.append(
                f'{source}:{number}: includes "{name}", but {folder}/ may use {uses}' +
                (f" and its target {target} links {' '.join(self.targets[target][1]) or 'nothing'}"
                 if target else ""))
        return problems


def sources(root, layers):
    for folder in sorted(layers):
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(base, name), root)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the repository's root")
    parser.add_argument("--targets", required=True, help="the targets file the build writes")
    parser.add_argument("--layers", help="the may-use table (default: tools/layers.txt)")
    args = parser.parse_args()
    layers = read_layers(args.layers or os.path.join(args.root, "tools", "layers.txt"))
    checker = Checker(args.root, layers, read_targets(args.targets))
    problems = [p for s in sources(args.root, layers) for p in checker.check(s)]
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"layering: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
