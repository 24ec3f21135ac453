#!/usr/bin/env python3
"""Draws the tree from its #include lines and fails when an include runs back up a layer.

The product's folders are layers, listed below from the bottom up; a folder may include its
own files and those of the folders beneath it, never those above. Sub-folders that are
layers of their own (server/sql below server, preview and export below the report window
base) are listed as such. Tests, benchmarks and fuzz targets stand outside and may include
anything.

    scripts/check-layers.py          check; list every include that runs back up
    scripts/check-layers.py --dot    print the folder graph in Graphviz's dot language
"""
import pathlib
import re
import subprocess
import sys

LAYERS = [
    ["server/sql"],
    ["server", "schema"],
    ["db"],
    ["i18n", "ui"],
    ["fileout"],
    ["controls/grid"],
    ["controls"],
    ["datamodule"],
    ["engine"],
    ["forms"],
    ["reportwindow/export", "reportwindow/preview"],
    ["reportwindow"],
    ["search"],
    ["r210"],
    ["module"],
    ["host", "odbcdriver", "server/tools"],
]
RANK = {folder: rank for rank, group in enumerate(LAYERS) for folder in group}
OUTSIDE = ("tests/", "bench/", "fuzz/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The longest listed folder holding path, or None."""
    parts = path.split("/")[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in RANK:
            return candidate
        parts.pop()
    return None


def edges(root):
    files = subprocess.check_output(
        ["git", "ls-files", "*.cpp", "*.h", "*.c"], cwd=root, text=True).split()
    found = {}
    for path in files:
        if path.startswith(OUTSIDE):
            continue
        source = folder_of(path)
        if source is None:
            sys.exit(f"check-layers: {path} lies in no listed layer; add its folder to LAYERS")
        text = (root / path).read_text(errors="replace")
        for included in INCLUDE.findall(text):
            target = folder_of(included)
            if target is not None and target != source:
                found.setdefault((source, target), []).append(f"{path} -> {included}")
    return found


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    graph = edges(root)
    if "--dot" in sys.argv[1:]:
        print("digraph layers {\n  rankdir=BT;")
        for source, target in sorted(graph):
            print(f'  "{source}" -> "{target}";')
        print("}")
        return 0
    upward = {pair: where for pair, where in graph.items() if RANK[pair[1]] >= RANK[pair[0]]}
    for (source, target), where in sorted(upward.items()):
        print(f"{source} includes {target}, which is not below it:", file=sys.stderr)
        for line in where:
            print(f"    {line}", file=sys.stderr)
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main())
