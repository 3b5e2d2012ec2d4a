#!/usr/bin/env bash
# Small mutation check (slow, not part of CI): applies each mutation listed in
# scripts/mutations.txt, one at a time, to a scratch copy of the committed
# tree, rebuilds it, runs the native tests the mutation names (and the wine
# test where it names one) and prints whether the tests killed it.
#
#   scripts/mutation_check.sh [-s scratch-dir] [-r rev] [name-pattern...]
#
# MUTATION_JOBS caps the build and test jobs (default 8); MUTATION_WINE_LOCK
# (a lock file, e.g. /tmp/tarvo-wine.lock) serialises the test runs with
# other wine test runs on the machine.
#
# The list is read from this checkout (so a new mutation can be tried before
# it is committed); the code is the revision's. A mutation whose text is no
# longer found exactly once is "stale"; one that
# no longer builds is "no-build" (neither killed nor survived). Run it before
# closing work that touches the files listed. Exit status: 1 when a mutation
# survived or went stale.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
list=$top/scripts/mutations.txt
scratch=""
rev=HEAD
while getopts "s:r:" o; do
    case $o in
    s) scratch=$OPTARG ;;
    r) rev=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
patterns=("$@")

if [ -z "$scratch" ]; then
    scratch=$(mktemp -d /tmp/tarvo-mutants.XXXXXX)
fi
mkdir -p "$scratch"
# A fresh copy is unpacked whole; an earlier copy gets only the files that
# differ, so its build stays incremental.
fresh=$(mktemp -d /tmp/tarvo-mutants-rev.XXXXXX)
git -C "$top" archive "$rev" | tar -x -C "$fresh"
python3 - "$fresh" "$scratch" <<'PY'
import os, shutil, sys
src, dst = sys.argv[1:3]
for d, _, files in os.walk(src):
    for f in files:
        a = os.path.join(d, f)
        b = os.path.join(dst, os.path.relpath(a, src))
        if os.path.exists(b) and open(a, 'rb').read() == open(b, 'rb').read():
            continue
        os.makedirs(os.path.dirname(b), exist_ok=True)
        shutil.copyfile(a, b)
for d, dirs, files in os.walk(dst):
    if os.path.relpath(d, dst) == '.':
        dirs[:] = [x for x in dirs if x != 'build']
    for f in files:
        b = os.path.join(d, f)
        if not os.path.exists(os.path.join(src, os.path.relpath(b, dst))):
            os.remove(b)  # gone from the revision (tests are globbed)
PY
rm -rf "$fresh"
jobs=${MUTATION_JOBS:-8}
# Wine tests bind fixed resources (displays, UDP 69): with MUTATION_WINE_LOCK
# naming a lock file, each test run holds it, and only the test run.
locked=()
[ -n "${MUTATION_WINE_LOCK:-}" ] && locked=(flock "$MUTATION_WINE_LOCK")
build() { cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$scratch/build" -j "$jobs" >"$scratch/build.log" 2>&1; }
echo "scratch copy: $scratch ($rev)"
if ! build; then
    echo "the unmutated copy does not build; see $scratch/build.log"
    exit 2
fi

# name, file, ctest pattern, then the text to find and its replacement.
mapfile -t names < <(python3 - "$list" <<'PY'
import sys
for line in open(sys.argv[1]):
    if line.startswith('@ '):
        print(line[2:].split('|')[0].strip())
PY
)

apply() {  # apply NAME: mutates the scratch copy; prints "file|pattern" or "stale"
    python3 - "$list" "$scratch" "$1" <<'PY'
import sys
path, root, want = sys.argv[1:4]
blocks, cur = [], None
for line in open(path):
    line = line.rstrip('\n')
    if line.startswith('@ '):
        name, f, pat = [x.strip() for x in line[2:].split('|')]
        cur = {'name': name, 'file': f, 'pat': pat, 'from': [], 'to': []}
        blocks.append(cur)
    elif cur and line.startswith('-'):
        cur['from'].append(line[2:])
    elif cur and line.startswith('+'):
        cur['to'].append(line[2:])
b = next(x for x in blocks if x['name'] == want)
p = root + '/' + b['file']
text = open(p).read()
old, new = '\n'.join(b['from']), '\n'.join(b['to'])
if text.count(old) != 1:
    print('stale')
    sys.exit(0)
open(p + '.orig', 'w').write(text)
open(p, 'w').write(text.replace(old, new))
print(b['file'] + '|' + b['pat'])
PY
}

killed=0 survived=0 other=0 stale=0
for n in "${names[@]}"; do
    if [ ${#patterns[@]} -gt 0 ]; then
        hit=0
        for p in "${patterns[@]}"; do [[ $n == *$p* ]] && hit=1; done
        [ $hit = 1 ] || continue
    fi
    got=$(apply "$n")
    if [ "$got" = stale ]; then
        printf '%-48s stale\n' "$n"
        stale=$((stale + 1))
        continue
    fi
    file=${got%%|*}
    pat=${got#*|}
    if ! build; then
        result=no-build
        other=$((other + 1))
    elif (cd "$scratch/build" && "${locked[@]}" ctest -j "$jobs" -R "$pat" >"$scratch/ctest.log" 2>&1); then
        result=SURVIVED
        survived=$((survived + 1))
    else
        result=killed
        killed=$((killed + 1))
    fi
    printf '%-48s %s\n' "$n" "$result"
    mv "$scratch/$file.orig" "$scratch/$file"
    touch "$scratch/$file"
done
build || echo "warning: the restored copy does not build"
echo "killed $killed, survived $survived, stale $stale, no-build $other"
[ "$survived" = 0 ] && [ "$stale" = 0 ]
