#!/usr/bin/env python3
"""Checks the rooms of the source tree.

A room is a folder of the program's sources (app, monitor, monitor/format,
platform/pm, ...); an #include "..." of a header in another folder is an
arrow from the including room to that one. Two rules hold:

  1. The arrows never run in a circle: the rooms stand in layers, each
     using only those below it.
  2. Above platform/ nothing includes a header from outside the C and C++
     standard libraries (no Qt, X or Linux header), nor <filesystem>: the
     system is reached only through the platform's own names. A header of
     platform/ that brings such a header along counts too, and so does an
     #include "..." that names no file of the tree.

Tests, benchmarks, scripts, the example and build trees are not rooms.

Usage: check-rooms.py [--graph] [TOP]
TOP defaults to the checkout this script belongs to. Prints every fault
found, with the include lines that make it, and exits 1 when there is any;
--graph also prints each room with the rooms it uses, bottom layer first.
"""
import os
import re
import sys

# Folders below the line: they stand in for the system and may use it.
PLATFORM_ROOMS = ("platform",)
# Top-level folders that hold no rooms of the program.
NOT_ROOMS = {"tests", "bench", "scripts", "example"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")

CXX_HEADERS = set("""
    algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts
    condition_variable coroutine deque exception execution filesystem format forward_list
    fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator
    latch limits list locale map memory memory_resource mutex new numbers numeric optional
    ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
    source_location span sstream stack stdexcept stop_token streambuf string string_view
    syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
    unordered_set utility valarray variant vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
    cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())
C_HEADERS = set("""
    assert.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h
    setjmp.h signal.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h stdio.h stdlib.h
    string.h tgmath.h time.h uchar.h wchar.h wctype.h
""".split())
# Standard, but the file system is the platform's business.
NOT_ABOVE_PLATFORM = {"filesystem"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def kind_of_header(name):
    """Why a system header may not be used above the platform, or None."""
    if name in NOT_ABOVE_PLATFORM:
        return "the file system belongs to the platform"
    if name in CXX_HEADERS or name in C_HEADERS:
        return None
    first = name.split("/")[0]
    if re.match(r"Q|qt", first):
        return "a Qt header"
    if first in ("X11", "xcb", "xkbcommon") or name.startswith("Xlib"):
        return "an X header"
    return "a system header outside the C and C++ standard libraries"


def is_platform(room):
    return any(room == p or room.startswith(p + "/") for p in PLATFORM_ROOMS)


class Tree:
    def __init__(self, top):
        self.top = top
        self.includes = {}  # file -> [(line number, header, file of the tree or None)]
        for path in self._sources():
            self.includes[path] = self._read(path)

    def _sources(self):
        for folder, dirs, files in os.walk(self.top):
            rel = os.path.relpath(folder, self.top)
            if "CMakeCache.txt" in files:  # a build tree inside the checkout
                dirs[:] = []
                continue
            if rel == ".":
                dirs[:] = [d for d in dirs if d not in NOT_ROOMS and not d.startswith((".", "build"))]
                continue  # files at the top belong to no room
            for f in files:
                if f.endswith(SOURCE_SUFFIXES):
                    yield os.path.normpath(os.path.join(rel, f))

    def _read(self, path):
        found = []
        with open(os.path.join(self.top, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, name = m.groups()
                target = None
                if quote == '"':
                    # From the top of the tree, as the build's include root, or beside the file.
                    for candidate in (name, os.path.join(os.path.dirname(path), name)):
                        candidate = os.path.normpath(candidate)
                        if not candidate.startswith("..") and os.path.isfile(
                                os.path.join(self.top, candidate)):
                            target = candidate
                            break
                found.append((number, name, target))
        return found

    @staticmethod
    def room(path):
        return os.path.dirname(path)

    def arrows(self):
        """{room: {used room: first (file, line) that makes the arrow}}"""
        out = {}
        for path in sorted(self.includes):
            here = self.room(path)
            out.setdefault(here, {})
            for number, _, target in self.includes[path]:
                if target is None:
                    continue
                there = self.room(target)
                if there != here:
                    out[here].setdefault(there, (path, number))
                    out.setdefault(there, {})
        return out

    def system_headers(self, path, seen=None):
        """Yields (header, chain) for every header from outside the tree that
        the file includes itself or brings in through headers of platform/
        (headers of other rooms answer for themselves)."""
        seen = set() if seen is None else seen
        for number, name, target in self.includes.get(path, ()):
            if target is None:
                yield name, [(path, number)]
            elif is_platform(self.room(target)) and target not in seen:
                seen.add(target)
                for header, chain in self.system_headers(target, seen):
                    yield header, [(path, number)] + chain


def strongly_connected(graph):
    """Tarjan's components, each a sorted list of rooms."""
    index, low, stack, on_stack, parts = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                n = stack.pop()
                on_stack.discard(n)
                part.append(n)
                if n == node:
                    break
            parts.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return parts


def one_cycle(graph, part):
    """A shortest way round from the part's first room back to it."""
    start, members = part[0], set(part)
    previous, frontier = {start: None}, [start]
    while frontier:
        following = []
        for node in frontier:
            for nxt in sorted(graph[node]):
                if nxt == start:
                    way = [node]
                    while previous[way[-1]] is not None:
                        way.append(previous[way[-1]])
                    return way[::-1] + [start]
                if nxt in members and nxt not in previous:
                    previous[nxt] = node
                    following.append(nxt)
        frontier = following
    return part + [start]


def layers(graph):
    """Rooms bottom-up: each layer uses only the layers before it."""
    placed, out = set(), []
    while len(placed) < len(graph):
        layer = sorted(r for r in graph if r not in placed and set(graph[r]) <= placed)
        if not layer:
            break
        out.append(layer)
        placed.update(layer)
    return out


def check(top, show_graph=False, out=sys.stdout):
    tree = Tree(top)
    graph = tree.arrows()
    faults = 0

    for part in strongly_connected(graph):
        if len(part) < 2:
            continue
        faults += 1
        way = one_cycle(graph, part)
        print("cycle: " + " -> ".join(way), file=out)
        for a, b in zip(way, way[1:]):
            path, number = graph[a][b]
            print(f"  {a} -> {b}: {path}:{number}", file=out)
        if len(part) > len(way) - 1:
            print("  rooms in the same circle: " + ", ".join(part), file=out)

    for path in sorted(tree.includes):
        if is_platform(tree.room(path)):
            continue
        reported = set()
        for header, chain in tree.system_headers(path):
            why = kind_of_header(header)
            if why is None or header in reported:
                continue
            reported.add(header)
            faults += 1
            file, number = chain[0]
            line = f"{file}:{number}: <{header}> above the platform ({why})"
            if len(chain) > 1:
                line += " through " + " -> ".join(f"{f}:{n}" for f, n in chain[1:])
            print(line, file=out)

    if show_graph:
        for depth, layer in enumerate(layers(graph)):
            for room in layer:
                uses = ", ".join(sorted(graph[room])) or "-"
                print(f"layer {depth}: {room} uses {uses}", file=out)

    arrows = sum(len(v) for v in graph.values())
    print(f"{len(graph)} rooms, {arrows} arrows, {faults} faults", file=out)
    return faults


def main(argv):
    args = [a for a in argv if a != "--graph"]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        print("usage: check-rooms.py [--graph] [TOP]", file=sys.stderr)
        return 2
    top = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    top = os.path.abspath(top)
    if not os.path.isdir(top):
        print(f"check-rooms: {top} is not a folder", file=sys.stderr)
        return 2
    return 1 if check(top, "--graph" in argv) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
