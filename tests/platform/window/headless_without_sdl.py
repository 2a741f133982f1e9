#!/usr/bin/env python3
"""Fail when a source of the headless backend is compiled with SDL's headers in reach.

Usage: headless_without_sdl.py COMPILE_COMMANDS SOURCE...

Each SOURCE must have an entry in COMPILE_COMMANDS (the build's compile_commands.json),
and none of the folders its command adds to the include path (-I, -isystem, -iquote,
-idirafter) may hold SDL.h, as SDL's own folder does. Each offence is
printed as "SOURCE: include folder DIR: ..."; the exit status is 1 when there is one.
Before reading the build, the check proves on a planted command that it would notice.
"""
import json
import os
import shlex
import sys
import tempfile

INCLUDE_FLAGS = ("-I", "-isystem", "-iquote", "-idirafter")


def include_dirs(entry):
    """The include folders an entry's command names, absolute."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    base = entry.get("directory", ".")
    found = []
    i = 0
    while i < len(words):
        word = words[i]
        for flag in INCLUDE_FLAGS:
            if word == flag and i + 1 < len(words):
                i += 1
                found.append(words[i])
                break
            if word.startswith(flag) and word != flag:
                found.append(word[len(flag):])
                break
        i += 1
    return [os.path.realpath(os.path.join(base, d)) for d in found]


def problems(commands_path, sources):
    with open(commands_path, encoding="utf-8") as f:
        entries = json.load(f)
    by_file = {}
    for entry in entries:
        path = os.path.join(entry.get("directory", "."), entry["file"])
        by_file.setdefault(os.path.realpath(path), []).append(entry)
    found = []
    for source in sources:
        entries = by_file.get(os.path.realpath(source))
        if not entries:
            found.append(f"{source}: not in {commands_path}")
            continue
        for entry in entries:
            for folder in include_dirs(entry):
                if os.path.isfile(os.path.join(folder, "SDL.h")):
                    found.append(f"{source}: include folder {folder}: holds SDL.h")
    return found


def notices_planted_sdl():
    """Whether a command with SDL's folder on it is reported (and a clean one not)."""
    with tempfile.TemporaryDirectory() as home:
        sdl = os.path.join(home, "SDL2")
        os.mkdir(sdl)
        open(os.path.join(sdl, "SDL.h"), "w").close()
        source = os.path.join(home, "A.cpp")
        commands = os.path.join(home, "compile_commands.json")
        planted = [
            {"directory": home, "file": source, "command": f"c++ -I{home} -isystem {sdl} -c A.cpp"},
        ]
        with open(commands, "w", encoding="utf-8") as f:
            json.dump(planted, f)
        caught = len(problems(commands, [source])) == 1
        planted[0]["command"] = f"c++ -I{home} -c A.cpp"
        with open(commands, "w", encoding="utf-8") as f:
            json.dump(planted, f)
        clean = not problems(commands, [source])
        missing = problems(commands, [os.path.join(home, "B.cpp")])
        return caught and clean and len(missing) == 1


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    if not notices_planted_sdl():
        print("headless_without_sdl: the check misses a planted SDL include folder")
        return 1
    commands, sources = argv[0], argv[1:]
    found = problems(commands, sources)
    for line in found:
        print(line)
    if found:
        print(f"headless_without_sdl: {len(found)} problem(s) in {len(sources)} sources")
        return 1
    print(f"headless_without_sdl: {len(sources)} sources compiled without SDL's headers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
