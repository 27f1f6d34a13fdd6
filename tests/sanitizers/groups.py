"""The groups of tests/sanitizers/run's run by groups, from a configured build folder.

groups.py BUILD kept: the ninja targets every group keeps, the programs and libraries of
bin/ that are neither a test binary nor a benchmark (the simulators, the demo's client,
the plugins).
groups.py BUILD groups SIZE NAME...: one line "BINARY,BINARY... REGEX" a group of SIZE
test binaries, REGEX selecting all of their ctest entries. NAME is a test binary, or
"all": every test binary not named before it, then the group "-" of the entries that run
no binary of ours.

A test binary is the first program of bin/ an entry's command names (the binary itself,
or a wrapper's argument), or one whose cases ctest discovers when it runs (their
entries, "BINARY.Suite.Case" and "BINARY_NOT_BUILT", exist only once it is built).
"""
import os
import re
import subprocess
import sys


def outputs(build):
    listed = subprocess.run(['ninja', '-C', build, '-t', 'targets', 'all'], check=True,
                            capture_output=True, text=True).stdout
    return [line.split(':')[0] for line in listed.splitlines()
            if re.match(r'bin/[^/:]+: ', line)]


def entries(build):
    """(name, binary or None) of every entry ctest lists, and the binaries it discovers."""
    bin_dir = os.path.join(os.path.abspath(build), 'bin') + '/'
    listed, discovered = [], []
    for folder, _, files in os.walk(build):
        if 'CTestTestfile.cmake' not in files:
            continue
        with open(os.path.join(folder, 'CTestTestfile.cmake')) as f:
            text = f.read()
        for found in re.finditer(r'add_test\(\[=\[(.*?)\]=\] (.*)\)\n', text):
            programs = [arg[len(bin_dir):] for arg in re.findall(r'"([^"]*)"', found.group(2))
                        if arg.startswith(bin_dir) and '/' not in arg[len(bin_dir):]]
            listed.append((found.group(1), programs[0] if programs else None))
        discovered += re.findall(r'include\("[^"]*/([^/"]*)\[1\]_include\.cmake"\)', text)
    return listed, discovered


def main(build, mode, names):
    listed, discovered = entries(build)
    binaries = list(dict.fromkeys([b for _, b in listed if b] + discovered))
    if mode == 'kept':
        for output in outputs(build):
            name = output[len('bin/'):]
            if name not in binaries and not name.startswith('bench_'):
                print(output)
        return
    size, chosen = int(names[0]), []
    for name in names[1:]:
        if name == 'all':
            chosen += [b for b in binaries if b not in chosen]
        elif name in binaries:
            chosen.append(name)
        else:
            sys.exit(f'{name}: no test binary of {build}')

    def pattern(name):
        return [re.escape(name) + r'\..*', re.escape(name) + '_NOT_BUILT'] + [
            re.escape(entry) for entry, b in listed if b == name and not entry.startswith(name + '.')]

    for first in range(0, len(chosen), size):
        group = chosen[first:first + size]
        print(','.join(group), '^(' + '|'.join(p for name in group for p in pattern(name)) + ')$')
    alone = [re.escape(entry) for entry, b in listed if not b]
    if 'all' in names and alone:
        print('-', '^(' + '|'.join(alone) + ')$')

if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
