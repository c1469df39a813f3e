#!/usr/bin/env python3
"""Checks the tree against the allowed dependency graph in docs/layers.txt.

  check_layers.py [--root DIR] [--rules FILE] includes
      every #include "..." of every C and C++ file must stay inside its own unit or reach a unit its
      unit may use (directly or through what those use); a file of no unit, or an include that names
      no file, fails too.
  check_layers.py [--rules FILE] cmake LINK_GRAPH
      the link edges CMake was given between units (the file the configure step writes) must be
      allowed, and every edge the rules name must be one CMake has.
  check_layers.py [--rules FILE] ldd LIBDIR PROGRAM UNIT
      the shared libraries of LIBDIR that ldd lists for PROGRAM must all be in UNIT's graph, and those
      of the units UNIT uses directly must be among them.
  check_layers.py [--rules FILE] report
      prints each unit's include edges, split into those its headers need and those only its sources
      need (what may be PRIVATE in CMake).

Exit status 0 when the check holds, 1 with one line per fault on stderr when it does not.
"""

import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.cxx', '.h', '.hh', '.hpp', '.inc')
SKIP_DIRS = {'.git', 'node_modules'}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Rules:
    def __init__(self, path):
        self.units = {}      # name -> {'paths': [...], 'uses': [...], 'shared': str or None}
        self.groups = {}     # name -> [units]
        self.roots = []      # folders include strings may also start from
        self.layers = []     # [(name, [units])]
        self.path = path
        with open(path, encoding='utf-8') as f:
            for number, raw in enumerate(f, 1):
                line = raw.split('#', 1)[0].strip()
                if not line:
                    continue
                self._parse(line, number)
        for name, unit in self.units.items():
            for used in (u.lstrip('~') for u in unit['uses']):
                if used not in self.units and used not in self.groups:
                    raise SystemExit(f'{path}: unit {name} uses unknown {used}')
        for name, members in self.groups.items():
            for m in members:
                if m not in self.units:
                    raise SystemExit(f'{path}: group {name} names unknown unit {m}')

    def _parse(self, line, number):
        words = line.split()
        kind = words[0]
        if kind == 'root' and len(words) == 2:
            self.roots.append(words[1].strip('/'))
            return
        if kind in ('unit', 'group', 'layer') and ':' in words:
            colon = words.index(':')
            head, tail = words[1:colon], [w for w in words[colon + 1:] if w != '-']
            if kind == 'unit' and head:
                name, rest, shared = head[0], head[1:], None
                if len(rest) >= 2 and rest[0] == 'shared':
                    shared, rest = rest[1], rest[2:]
                if not rest:
                    raise SystemExit(f'{self.path}:{number}: unit {name} has no paths')
                if name in self.units:
                    raise SystemExit(f'{self.path}:{number}: unit {name} twice')
                self.units[name] = {'paths': [p.strip('/') for p in rest], 'uses': tail, 'shared': shared}
                return
            if kind == 'group' and len(head) == 1:
                self.groups[head[0]] = tail
                return
            if kind == 'layer' and len(head) == 1:
                self.layers.append((head[0], tail))
                return
        raise SystemExit(f'{self.path}:{number}: cannot read "{line}"')

    def expand(self, names):
        out = []
        for n in names:
            out.extend(self.groups.get(n.lstrip('~'), [n.lstrip('~')]))
        return out

    def direct(self, name, linked_only=False):
        """The units name uses; with linked_only, not those whose files it only includes (~name)."""
        uses = self.units[name]['uses']
        return self.expand([u for u in uses if not (linked_only and u.startswith('~'))])

    def closure(self, name):
        """Every unit name may include: itself, all it uses, and what those use in turn (a unit used
        only for its files, ~name, brings nothing of its own uses)."""
        seen, todo = set(), [name]
        while todo:
            u = todo.pop()
            if u in seen:
                continue
            seen.add(u)
            linked = self.direct(u, linked_only=True)
            todo.extend(linked)
            seen.update(x for x in self.direct(u) if x not in linked)
        return seen

    def unit_of(self, rel):
        """The unit claiming a path of the tree: the longest path of any unit that is it or holds it."""
        best, best_len = None, -1
        for name, unit in self.units.items():
            for p in unit['paths']:
                if (rel == p or rel.startswith(p + '/')) and len(p) > best_len:
                    best, best_len = name, len(p)
        return best


def tree_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith('build')
                         and not os.path.islink(os.path.join(folder, d)))
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, '/')


def resolve(root, rules, includer, text):
    """The file an #include "text" of includer names, relative to the top: the includer's own folder
    first, then the top and each root folder. None when no file of the tree has that name."""
    here = os.path.dirname(includer)
    candidates = [os.path.join(here, text), text] + [os.path.join(r, text) for r in rules.roots]
    for c in candidates:
        c = os.path.normpath(c).replace(os.sep, '/')
        if c.startswith('../'):
            continue
        if os.path.isfile(os.path.join(root, c)):
            return c
    return None


def include_edges(root, rules, faults):
    """Yields (file, line number, include text, file's unit, included file, included unit)."""
    for rel in tree_files(root):
        unit = rules.unit_of(rel)
        if unit is None:
            faults.append(f'{rel}: belongs to no unit of {rules.path}')
            continue
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                text = m.group(1)
                target = resolve(root, rules, rel, text)
                if target is None:
                    faults.append(f'{rel}:{number}: #include "{text}" names no file of the tree')
                    continue
                yield rel, number, text, unit, target, rules.unit_of(target)


def check_includes(root, rules):
    faults = []
    closures = {}
    for rel, number, text, unit, target, used in include_edges(root, rules, faults):
        if used is None:
            faults.append(f'{rel}:{number}: #include "{text}" reaches {target}, which belongs to no unit')
            continue
        allowed = closures.setdefault(unit, rules.closure(unit))
        if used not in allowed:
            faults.append(f'{rel}:{number}: {unit} may not include "{text}" of {used}')
    return faults


def report(root, rules):
    faults = []
    edges = {}
    for rel, _, _, unit, _, used in include_edges(root, rules, faults):
        if used is None or used == unit:
            continue
        kind = 'header' if rel.endswith(('.h', '.hh', '.hpp', '.inc')) else 'source'
        edges.setdefault(unit, {}).setdefault(used, set()).add(kind)
    for unit in sorted(edges):
        public = sorted(u for u, k in edges[unit].items() if 'header' in k)
        private = sorted(u for u, k in edges[unit].items() if 'header' not in k)
        print(f'{unit}\n  headers: {" ".join(public) or "-"}\n  sources only: {" ".join(private) or "-"}')
    return faults


def check_cmake(rules, graph_file):
    """graph_file lines: TARGET: LINKED..., as the configure step writes them for every target."""
    faults, have = [], {}
    with open(graph_file, encoding='utf-8') as f:
        for line in f:
            if ':' not in line:
                continue
            target, linked = line.split(':', 1)
            have[target.strip()] = linked.split()
    for name in rules.units:
        if name not in have:
            continue
        allowed = rules.closure(name)
        group_members = {u for g in rules.groups.values() for u in g}
        linked = set()
        for dep in dict.fromkeys(have[name]):
            # A group is one shared library: linking it is allowed when any of its units is.
            units = [u for u in rules.groups.get(dep, [dep]) if u in rules.units]
            linked.update(units)
            if units and not any(u in allowed for u in units):
                faults.append(f'CMake links {name} to {dep}, which the rules do not let it use')
        for used in rules.direct(name, linked_only=True):
            if (used in have or used in group_members) and used not in linked:
                faults.append(f'the rules let {name} use {used}, but CMake does not link it')
    return faults


def check_ldd(rules, libdir, program, unit):
    if unit not in rules.units:
        return [f'{unit}: no such unit']
    out = subprocess.run(['ldd', program], capture_output=True, text=True, check=False)
    if out.returncode != 0:
        return [f'ldd {program} failed: {out.stderr.strip()}']
    libdir = os.path.realpath(libdir)
    ours = set()
    for line in out.stdout.splitlines():
        m = re.match(r'\s*(\S+)\s+=>\s+(\S+)', line)
        if m and os.path.dirname(os.path.realpath(m.group(2))) == libdir:
            ours.add(m.group(1))
    def shared(units):
        return {rules.units[u]['shared'] for u in units if rules.units[u]['shared']}
    allowed = shared(rules.closure(unit))
    needed = shared(rules.direct(unit, linked_only=True))
    faults = [f'{program} loads {lib}, which {unit} may not use' for lib in sorted(ours - allowed)]
    faults += [f'{program} does not load {lib}, which it links directly' for lib in sorted(needed - ours)]
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--root', default=os.path.dirname(here))
    parser.add_argument('--rules')
    parser.add_argument('mode', choices=['includes', 'cmake', 'ldd', 'report'])
    parser.add_argument('args', nargs='*')
    a = parser.parse_args(argv)
    rules = Rules(a.rules or os.path.join(a.root, 'docs', 'layers.txt'))
    if a.mode == 'includes':
        faults = check_includes(a.root, rules)
    elif a.mode == 'report':
        faults = report(a.root, rules)
    elif a.mode == 'cmake' and len(a.args) == 1:
        faults = check_cmake(rules, a.args[0])
    elif a.mode == 'ldd' and len(a.args) == 3:
        faults = check_ldd(rules, *a.args)
    else:
        parser.error('wrong arguments for ' + a.mode)
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f'layers: {len(faults)} fault(s) against {rules.path}', file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
