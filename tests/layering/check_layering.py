#!/usr/bin/env python3
"""Checks the tree against the module table of ARCHITECTURE.md.

Each row of the table names a folder, its targets and what it may use: other folders (in
backticks) and outside libraries (Qt, GMP, libmicrohttpd, libcurl, nlohmann-json, utfcpp,
POSIX, Win32). Every source file belongs to the row of the longest folder that holds it, and
every `#include "..."`, every `#include <...>` of a known library and every `zentavir::NAME`
that its folder's CMakeLists.txt links must be its own module or one the row allows. A file
named `*_posix.cpp` or `*_windows.cpp` is a platform's one small file and may include that
platform's headers wherever it lives. The table's targets must be the ones CMake makes.

Usage: check_layering.py ROOT   (exit 1 with FILE:LINE: what is wrong, for every crossing)
"""

import os
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".cpp", ".cc", ".hpp"}
SKIPPED_TOP = {".git", "build"}

# Outside libraries, by the headers that bring them in.
LIBRARIES = [
    ("Qt", re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]+/.*)$")),
    ("GMP", re.compile(r"^gmp(xx)?\.h$")),
    ("libmicrohttpd", re.compile(r"^microhttpd\.h$")),
    ("libcurl", re.compile(r"^curl/")),
    ("nlohmann-json", re.compile(r"^nlohmann/")),
    ("utfcpp", re.compile(r"^utf8(cpp/.*|\.h)$")),
    ("POSIX", re.compile(r"^(unistd|fcntl|netdb|pthread|sched|strings|poll|dirent|spawn|termios)"
                         r"\.h$|^(sys|netinet|arpa|linux)/")),
    ("Win32", re.compile(r"^(windows|winsock2|ws2tcpip|winhttp|commctrl|shellapi|io|fcntl|"
                         r"processthreadsapi|psapi|wincon|windowsx|uxtheme)\.h$", re.IGNORECASE)),
]
PLATFORM_FILES = {"POSIX": "_posix.cpp", "Win32": "_windows.cpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ROW = re.compile(r"^\|(.*)\|\s*$")
BACKTICKED = re.compile(r"`([^`]+)`")


class Module:
    def __init__(self, folders, targets, uses, libraries, anything):
        self.folders = folders
        self.targets = targets
        self.uses = uses
        self.libraries = libraries
        self.anything = anything


def read_table(architecture):
    """The rows of the table under '## Modules': folder cell, target cell, ..., may-use cell."""
    modules = []
    in_modules = False
    for line in architecture.read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_modules = line.strip() == "## Modules"
            continue
        if not in_modules:
            continue
        match = ROW.match(line)
        if not match:
            continue
        cells = [cell.strip() for cell in match.group(1).split("|")]
        if len(cells) < 4 or set(cells[0]) <= set("-: ") or cells[0] == "folder":
            continue
        folders = [f.rstrip("/") for f in BACKTICKED.findall(cells[0])]
        targets = BACKTICKED.findall(cells[1])
        uses_cell = cells[-1]
        uses = {f.rstrip("/") for f in BACKTICKED.findall(uses_cell)}
        plain = BACKTICKED.sub("", uses_cell)
        libraries = {name for name, _ in LIBRARIES if re.search(rf"(^|[\s,]){re.escape(name)}"
                                                               rf"($|[\s,])", plain)}
        anything = "any module" in plain
        if folders:
            modules.append(Module(folders, targets, uses, libraries, anything))
    return modules


def owner(path, modules):
    """The module of the longest folder that holds `path` (a path relative to the root)."""
    best, best_length = None, -1
    for module in modules:
        for folder in module.folders:
            if (path == folder or path.startswith(folder + "/")) and len(folder) > best_length:
                best, best_length = module, len(folder)
    return best


def libraries_of(header):
    """Every library a header may come from: <fcntl.h> is POSIX's and Windows' C library's."""
    return [name for name, pattern in LIBRARIES if pattern.search(header)]


def tree_files(root, suffixes=None, names=None):
    """The files under `root`, build trees and .git left out, in a stable order."""
    found = []
    for folder, subfolders, files in os.walk(root):
        if pathlib.Path(folder) == root:
            subfolders[:] = [s for s in subfolders if s not in SKIPPED_TOP]
        subfolders[:] = [s for s in subfolders if not s.startswith("build")]
        for file in files:
            path = pathlib.Path(folder) / file
            if (suffixes and path.suffix in suffixes) or (names and file in names):
                found.append(path)
    return sorted(found)


def check_sources(root, modules, problems):
    for path in tree_files(root, suffixes=SOURCE_SUFFIXES):
        relative = path.relative_to(root)
        name = relative.as_posix()
        module = owner(name, modules)
        if module is None:
            problems.append(f"{name}:1: in no folder of the module table")
            continue
        if module.anything:
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            if kind == '"':
                if (path.parent / header).is_file() and "/" not in header:
                    continue  # a sibling, or a file generated beside it
                used = owner(header, modules)
                if used is None:
                    if not (root / header).exists():
                        continue  # generated into the build tree (ui_Unit1.h, version/...)
                    problems.append(f"{name}:{number}: includes {header}, in no module")
                elif used is not module and not (set(used.folders) & module.uses):
                    problems.append(f"{name}:{number}: includes {header}, but "
                                    f"{module.folders[0]}/ may not use {used.folders[0]}/")
            else:
                libraries = libraries_of(header)
                if not libraries or any(library in module.libraries for library in libraries):
                    continue
                if any(library in PLATFORM_FILES and path.name.endswith(PLATFORM_FILES[library])
                       for library in libraries):
                    continue
                library = libraries[0]
                problems.append(f"{name}:{number}: includes <{header}>, but "
                                f"{module.folders[0]}/ may not use {library}")


TARGET_MADE = re.compile(r"\b(?:zentavir_library\(\s*|add_library\(\s*zentavir_)([A-Za-z0-9_]+)")
EXECUTABLE = re.compile(r"\badd_executable\(\s*([A-Za-z0-9_-]+)")
LINKED = re.compile(r"zentavir::([A-Za-z0-9_]+)")
LINK_CALL = re.compile(r"\btarget_link_libraries\(([^)]*)\)")


def check_targets(root, modules, problems):
    folder_of_target = {}
    for module in modules:
        for target in module.targets:
            folder_of_target[target] = module
    for module in modules:
        for folder in module.folders:
            if not (root / folder).is_dir():
                problems.append(f"ARCHITECTURE.md:1: the folder {folder}/ does not exist")
    for cmake in tree_files(root, names={"CMakeLists.txt"}):
        relative = cmake.relative_to(root)
        if len(relative.parts) == 1:
            continue
        name = relative.as_posix()
        module = owner(relative.parent.as_posix(), modules)
        if module is None:
            problems.append(f"{name}:1: in no folder of the module table")
            continue
        if module.anything:
            continue
        text = cmake.read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), start=1):
            for made in TARGET_MADE.findall(line):
                if f"zentavir::{made}" not in module.targets:
                    problems.append(f"{name}:{number}: makes zentavir::{made}, which the table "
                                    f"does not give to {module.folders[0]}/")
            for made in EXECUTABLE.findall(line):
                if made not in module.targets:
                    problems.append(f"{name}:{number}: makes {made}, which the table does not "
                                    f"give to {module.folders[0]}/")
        for call in LINK_CALL.finditer(text):
            number = text.count("\n", 0, call.start()) + 1
            for linked in LINKED.findall(call.group(1)):
                used = folder_of_target.get(f"zentavir::{linked}")
                if used is None:
                    problems.append(f"{name}:{number}: links zentavir::{linked}, which is in "
                                    f"no row of the table")
                elif used is not module and not (set(used.folders) & module.uses):
                    problems.append(f"{name}:{number}: links zentavir::{linked}, but "
                                    f"{module.folders[0]}/ may not use {used.folders[0]}/")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    modules = read_table(root / "ARCHITECTURE.md")
    if not modules:
        print("ARCHITECTURE.md:1: no module table under '## Modules'")
        return 1
    problems = []
    check_sources(root, modules, problems)
    check_targets(root, modules, problems)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
