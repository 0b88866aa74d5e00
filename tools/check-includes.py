#!/usr/bin/env python3
"""Checks the #include lines of src/ against the layers and rooms drawn in docs/architecture.md.

Every file under src/ belongs to one room (the longest prefix of its path in ROOMS). A room may
include from itself and from the rooms it is drawn on (ALLOWED), and from what those are drawn on
in turn. Anything else is an edge upwards or sideways and fails the run, as does a file in a
folder that has no room yet (a new folder is drawn before it is used).

The forwarding headers left at old paths (FORWARDERS) are the one exception: each may hold only
its one include of the new path, and no file under src/ includes a forwarder.

    tools/check-includes.py [--root DIR]   (DIR holds src/; default: the repository)

The exit status is 1 when any edge is not allowed.
"""

import argparse
import os
import re
import sys

RUNTIME = [
    "runtime/core",
    "runtime/bitmap",
    "runtime/display",
    "runtime/render",
    "runtime/tween",
    "runtime/io",
    "runtime/net",
    "runtime/services",
    "runtime/sound",
    "runtime/video",
    "runtime/analytics",
    "runtime/online",
    "runtime/assets",
]

# Room -> the rooms it is drawn on. "runtime" stands for every runtime folder above, not the video
# decoder nor the SDL sound device, which only the program links.
ALLOWED = {
    "runtime/core": [],
    "runtime/bitmap": ["runtime/core"],
    "runtime/display": ["runtime/bitmap"],
    "runtime/render": ["runtime/display"],
    "runtime/tween": ["runtime/display"],
    "runtime/io": ["runtime/core"],
    "runtime/net": ["runtime/core"],
    "runtime/services": ["runtime/io"],
    "runtime/sound": ["runtime/net"],
    "runtime/video": ["runtime/display", "runtime/sound"],
    "runtime/video/decoder": ["runtime/video"],
    "runtime/sound/sdl": ["runtime/sound"],
    "runtime/analytics": ["runtime/net", "runtime/io"],
    "runtime/online": ["runtime/net", "runtime/io"],
    "runtime/assets": ["runtime/display", "runtime/sound"],
    "runtime": RUNTIME,
    # The root class's header: its statics (root, stage) are read everywhere in the framework.
    "plox/Plox.hpp": ["runtime"],
    "plox/system": ["plox/Plox.hpp"],
    "plox/com": ["runtime"],
    "plox/canvas": ["plox/system"],
    "plox/apps": ["plox/system"],
    "plox/gui": ["plox/canvas", "plox/com"],
    "plox/screen": ["plox/gui"],
    "plox/game": ["plox/screen"],
    # The composition root: start-up (Plox.cpp) and the reset of every static (Services).
    "plox": ["plox/game", "plox/apps"],
    "game": ["plox"],
    "app": ["game", "runtime/video/decoder", "runtime/sound/sdl"],
}

# Path prefix under src/ -> room.
ROOMS = {r: r for r in RUNTIME + ["runtime/video/decoder", "runtime/sound/sdl"]}
ROOMS.update(
    {
        # The reset of every runtime static: the one runtime source that includes every area.
        "runtime/Reset.hpp": "runtime",
        "runtime/Reset.cpp": "runtime",
        "plox/Plox.hpp": "plox/Plox.hpp",
        "plox/Plox.cpp": "plox",
        "plox/Services.hpp": "plox",
        "plox/Services.cpp": "plox",
        "plox/system": "plox/system",
        "plox/com": "plox/com",
        "plox/canvas": "plox/canvas",
        "plox/apps": "plox/apps",
        "plox/gui": "plox/gui",
        "plox/screen": "plox/screen",
        "plox/game": "plox/game",
        "game": "game",
        "app": "app",
    }
)

# Old path -> new path of a moved public header.
FORWARDERS = {
    "plox/system/GameScreen.hpp": "plox/screen/GameScreen.hpp",
    "plox/system/SCRLayer.hpp": "plox/screen/SCRLayer.hpp",
    "plox/system/Benchmark.hpp": "plox/screen/Benchmark.hpp",
    "plox/system/BenchmarkContent.hpp": "plox/screen/BenchmarkContent.hpp",
    "plox/system/Services.hpp": "plox/Services.hpp",
    "runtime/sound/SdlSoundDevice.hpp": "runtime/sound/sdl/SdlSoundDevice.hpp",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE = (".cpp", ".hpp", ".h", ".c", ".cc", ".hh", ".inc")


def room_of(path):
    best = None
    for prefix, room in ROOMS.items():
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, room)
    return best[1] if best else None


def reachable(room):
    seen, todo = set(), [room]
    while todo:
        r = todo.pop()
        if r in seen:
            continue
        seen.add(r)
        todo.extend(ALLOWED.get(r, []))
    return seen


def forwarder_problem(src, path):
    """Why the file at `path` is no plain forwarder to its new path, or None."""
    with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
        lines = [l.strip() for l in f]
    code = [l for l in lines if l and not l.startswith("//")]
    if code != ["#pragma once", '#include "%s"' % FORWARDERS[path]]:
        return "a forwarding header holds only #pragma once and its include of " + FORWARDERS[path]
    return None


def check(root):
    src = os.path.join(root, "src")
    problems = []
    files = []
    for d, dirs, names in os.walk(src):
        dirs.sort()
        for n in sorted(names):
            if n.endswith(SOURCE):
                files.append(os.path.relpath(os.path.join(d, n), src).replace(os.sep, "/"))
    for path in files:
        room = room_of(path)
        if room is None:
            problems.append("src/%s: its folder has no room in tools/check-includes.py" % path)
            continue
        if path in FORWARDERS:
            why = forwarder_problem(src, path)
            if why:
                problems.append("src/%s: %s" % (path, why))
            continue
        allowed = reachable(room)
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(2)
                beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if m.group(1) == '"' and os.path.isfile(os.path.join(src, beside)):
                    target = beside.replace(os.sep, "/")
                elif not os.path.isfile(os.path.join(src, target)):
                    continue  # not ours (a system or library header)
                where = "src/%s:%d" % (path, number)
                if target in FORWARDERS:
                    problems.append("%s: include %s, not the forwarder %s" %
                                    (where, FORWARDERS[target], target))
                    continue
                to = room_of(target)
                if to is None or to not in allowed:
                    problems.append("%s: %s may not include %s (%s)" % (where, room, target, to))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    problems = check(args.root)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print("check-includes: %d include(s) outside the allowed edges (docs/architecture.md)" %
              len(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
