#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it may not use.

A file's layer is its folder: the deepest folder of LAYERS that holds it.
Each layer names the layers it builds on; a file may include its own layer
and every layer reachable from it. The movie player stands beside the
engine and reaches only the platform; nothing of the engine includes it.
Tools, tests, examples and benchmarks sit on top and are not checked.

Above the engine, the libraries, the script objects, the host and the
tools see the runtime only through its public interface: of the runtime's
headers they include ENGINE_INTERFACE alone.
"""
import pathlib
import re
import sys

# folder: (layer name, the folders it builds on)
LAYERS = {
    "platform": ("platform", []),
    "runtime": ("runtime", ["platform"]),
    "compiler/machine": ("machine", ["runtime"]),
    "compiler": ("compiler", ["compiler/machine"]),
    "corelib": ("core library", ["compiler"]),
    "syslib": ("libraries", ["corelib"]),
    "netlib": ("libraries", ["syslib"]),
    "medialib": ("libraries", ["syslib"]),
    "devices": ("libraries", ["syslib"]),
    "host/framework": ("window framework", ["platform"]),
    "host/data": ("project data", ["syslib"]),
    "host/widgets": ("window parts", ["host/data", "host/framework", "medialib"]),
    "hostobjects": ("script objects", ["host/widgets", "netlib", "devices"]),
    "host/projector": ("projector", ["hostobjects"]),
    "player/core": ("player core", ["platform"]),
    "player/control": ("player control", ["player/core"]),
}


ENGINE_INTERFACE = "runtime/script_api.h"
# Folders whose files reach the runtime only through ENGINE_INTERFACE.
ABOVE_THE_ENGINE = ["syslib", "netlib", "medialib", "devices", "host", "hostobjects", "tools"]


def folder_of(path):
    """The LAYERS folder holding a path relative to the source root, or None."""
    best = None
    for folder in LAYERS:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def reachable(folder, seen=None):
    seen = set() if seen is None else seen
    if folder not in seen:
        seen.add(folder)
        for below in LAYERS[folder][1]:
            reachable(below, seen)
    return seen


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
    allowed = {folder: reachable(folder) for folder in LAYERS}
    faults = []
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp", ".def", ".inc") or "build" in file.parts:
            continue
        path = file.relative_to(root).as_posix()
        folder = folder_of(path)
        if folder is None and path.split("/")[0] not in ABOVE_THE_ENGINE:
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = include.match(line)
            if not match:
                continue
            included = match.group(1)
            if (path.split("/")[0] in ABOVE_THE_ENGINE and included.startswith("runtime/")
                    and included != ENGINE_INTERFACE):
                faults.append(f"{path}:{number}: includes {included}; above the engine only "
                              f"{ENGINE_INTERFACE}")
                continue
            if folder is None:
                continue
            target = folder_of(included)
            if target is not None and target not in allowed[folder]:
                faults.append(f"{path}:{number}: {LAYERS[folder][0]} ({folder}/) includes "
                              f"{match.group(1)} ({LAYERS[target][0]})")
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} includes of a layer not below")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
