#!/usr/bin/env bash
# Builds a folder of symbolic links and stray temporary files on the Unix
# side, runs the wine test program on it (TARVO_LINK_DIR), then checks what
# the saves left there from the Unix side.
#   device_file_links.sh COMMAND [ARGS...]
set -uo pipefail
dir=$(mktemp -d /tmp/tarvo-links-XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/real"
printf 'old contents' >"$dir/real/r.lcf"
chmod 0644 "$dir/real/r.lcf"
ln -s real/r.lcf "$dir/near.lcf"
ln -s "$dir/near.lcf" "$dir/far.lcf"
printf stray >"$dir/real/r.lcf.7ffffff0.tmp"   # a killed save's, its process long gone
printf keep >"$dir/real/r.lcf.backup.tmp"
printf keep >"$dir/real/r.lcf.0000zzzz.tmp"
printf keep >"$dir/real/other.lcf.7ffffff0.tmp"

TARVO_LINK_DIR=$dir "$@"
status=$?

failed=0
fail() { echo "FAILED (Unix side): $*"; failed=1; }
[ -L "$dir/near.lcf" ] || fail "near.lcf is no longer a link"
[ -L "$dir/far.lcf" ] || fail "far.lcf is no longer a link"
[ -f "$dir/real/r.lcf" ] && [ ! -L "$dir/real/r.lcf" ] || fail "real/r.lcf is not a regular file"
printf "old contents" | cmp -s - "$dir/real/r.lcf" && fail "real/r.lcf was not replaced"
[ $(($(stat -c %s "$dir/real/r.lcf") % 16)) -eq 0 ] || fail "real/r.lcf is not whole blocks"
mode=$(stat -c %a "$dir/real/r.lcf")
case $mode in
    600 | 640 | 660) ;;   # wine gives the owner's access to the owner's group too
    *) fail "real/r.lcf has mode $mode, others may read it" ;;
esac
[ ! -e "$dir/real/r.lcf.7ffffff0.tmp" ] || fail "the killed save's temporary file is still there"
for keep in r.lcf.backup.tmp r.lcf.0000zzzz.tmp other.lcf.7ffffff0.tmp; do
    [ -e "$dir/real/$keep" ] || fail "$keep was removed"
done
left=$(cd "$dir/real" && ls | grep -v -x -e r.lcf -e r.lcf.backup.tmp -e r.lcf.0000zzzz.tmp -e other.lcf.7ffffff0.tmp)
[ -z "$left" ] || fail "left behind: $left"
[ "$failed" -eq 0 ] && echo "Unix side: all checks passed"
[ "$status" -ne 0 ] && exit "$status"
exit "$failed"
