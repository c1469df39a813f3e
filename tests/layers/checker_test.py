#!/usr/bin/env python3
"""The layer checker on small trees under the tree's own rules: the wrong includes it must refuse, the
right ones it must let through, and a CMake link graph with a wrong edge.

  checker_test.py CHECKER RULES
"""

import os
import subprocess
import sys
import tempfile

# (what the case shows, file written, what it includes, the fault the checker must name or None)
INCLUDE_CASES = [
    ('collect including the program', 'collect/Room.cpp', 'shell/COrnashow.h',
     'vorn_collect may not include "shell/COrnashow.h" of vorn_shell'),
    ('collect including the room system', 'collect/Room.cpp', 'shell/RoomSystem.h',
     'vorn_collect may not include "shell/RoomSystem.h" of vorn_shell'),
    ('collect including effects', 'collect/Room.cpp', 'effects/Dialog.h',
     'vorn_collect may not include "effects/Dialog.h" of vorn_effects'),
    ('the kit including the program', 'shell/kit/Menu.cpp', 'shell/DocumentCommands.h',
     'vorn_kit may not include "shell/DocumentCommands.h" of vorn_shell'),
    ('the engine including collect', 'engine/studio/Play.cpp', 'collect/CFilmstrip.h',
     'vorn_engine may not include "collect/CFilmstrip.h" of vorn_collect'),
    ('the common engine including the studio engine', 'engine/common/Stack.cpp', 'engine/studio/CShow.h',
     'vorn_engine_common may not include "engine/studio/CShow.h" of vorn_engine'),
    ('the player including the studio engine', 'player/Show.cpp', 'engine/studio/CShow.h',
     'vorn_player_lib may not include "engine/studio/CShow.h" of vorn_engine'),
    ('the platform including the engine', 'platform/kelvo/core/Base.cpp', 'engine/common/CStack.h',
     'kelvo_core may not include "engine/common/CStack.h" of vorn_engine_common'),
    ('a framework part including one above it', 'platform/kelvo/io/File.cpp', 'kelvo/ui/CElement.h',
     'kelvo_io may not include "kelvo/ui/CElement.h" of kelvo_ui'),
    ('a test fixture brings nothing it uses', 'tests/player/Run.cpp', 'shell/COrnashow.h',
     'test_player may not include "shell/COrnashow.h" of vorn_shell'),
    ('an include of no file', 'collect/Room.cpp', 'collect/Missing.h', 'names no file of the tree'),
    ('a file of no library', 'stray/Loose.cpp', 'collect/CFilmstrip.h', 'belongs to no unit'),
    ('effects including collect', 'effects/Dialog.cpp', 'collect/CFilmstrip.h', None),
    ('collect including the kit', 'collect/Room.cpp', 'shell/kit/CUndoData.h', None),
    ('the program including collect', 'shell/Rooms.cpp', 'collect/CFilmstrip.h', None),
    ('the common engine including the interface elements', 'engine/common/Stack.cpp', 'kelvo/ui/CElement.h',
     'vorn_engine_common may not include "kelvo/ui/CElement.h" of kelvo_ui'),
    ('a framework header from the platform root', 'engine/common/Stack.cpp', 'kelvo/app/CAppl.h', None),
    ('a header beside the file', 'collect/Room.cpp', 'Beside.h', None),
]

# Headers every case may reach.
STUBS = ['shell/COrnashow.h', 'shell/RoomSystem.h', 'shell/DocumentCommands.h', 'shell/kit/CUndoData.h',
         'effects/Dialog.h', 'collect/CFilmstrip.h', 'collect/Beside.h', 'engine/studio/CShow.h',
         'engine/common/CStack.h', 'platform/kelvo/ui/CElement.h', 'platform/kelvo/app/CAppl.h']


def run(checker, rules, *args):
    return subprocess.run([sys.executable, checker, '--rules', rules, *args], capture_output=True, text=True)


def include_case(checker, rules, name, path, include, fault):
    with tempfile.TemporaryDirectory(prefix='vorn-layers-') as root:
        for f in STUBS + [path]:
            os.makedirs(os.path.join(root, os.path.dirname(f)), exist_ok=True)
            with open(os.path.join(root, f), 'w') as out:
                out.write(f'#include "{include}"\n' if f == path else '#pragma once\n')
        got = run(checker, rules, '--root', root, 'includes')
    if fault is None:
        if got.returncode != 0:
            return f'{name}: refused ({got.stderr.strip()})'
    elif got.returncode == 0 or fault not in got.stderr:
        return f'{name}: not refused with "{fault}" (exit {got.returncode}: {got.stderr.strip()})'
    return None


def cmake_case(checker, rules):
    faults = []
    with tempfile.TemporaryDirectory(prefix='vorn-layers-') as root:
        graph = os.path.join(root, 'link-graph.txt')
        cases = [('the common engine linking the studio engine',
                  'vorn_engine_common: vornos kelvo vorn_plugin_api vorn_engine\n',
                  'CMake links vorn_engine_common to vorn_engine'),
                 ('the player losing the common engine',
                  'vorn_player_lib: vornos kelvo vorn_plugin_api\nvorn_engine_common: vornos kelvo vorn_plugin_api\n',
                  'the rules let vorn_player_lib use vorn_engine_common, but CMake does not link it'),
                 ('the engine as the rules have it',
                  'vorn_engine: vorn_engine_common pixwell vornos kelvo vorn_plugin_api\n', None)]
        for name, text, fault in cases:
            with open(graph, 'w') as f:
                f.write(text)
            got = run(checker, rules, 'cmake', graph)
            if fault is None and got.returncode != 0:
                faults.append(f'{name}: refused ({got.stderr.strip()})')
            if fault is not None and (got.returncode == 0 or fault not in got.stderr):
                faults.append(f'{name}: not refused with "{fault}" ({got.stderr.strip()})')
    return faults


def main(checker, rules):
    faults = [f for case in INCLUDE_CASES if (f := include_case(checker, rules, *case))]
    faults += cmake_case(checker, rules)
    for f in faults:
        print(f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:3]))
