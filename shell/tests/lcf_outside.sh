#!/usr/bin/env bash
# Reads and builds enciphered device configuration files with Debian's own
# tools only (openssl kdf / enc, sha1sum, od), as an outside check of the
# program's reader and writer.
#   lcf_outside.sh decrypt FILE PASSWORD            -> text form on stdout (with its padding)
#   lcf_outside.sh build TEXT PASSWORD SALTHEX OUT  -> enciphered file OUT
set -euo pipefail

hexof() { od -An -v -tx1 | tr -d ' \n'; }
unhex() { printf "$(echo "$1" | sed 's/../\\x&/g')"; }
derive() {
    openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt "pass:$1" -kdfopt "hexsalt:$2" -kdfopt iter:72 PBKDF2 |
        tr -d ':\n' | tr 'A-F' 'a-f'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $1 in
decrypt)
    file=$2 password=$3
    salt=$(head -c 16 "$file" | hexof)
    key=$(derive "$password" "$salt")
    tail -c +17 "$file" | openssl enc -d -aes-256-cbc -nopad -K "$key" -iv "$salt" >"$work/plain"
    stored=$(head -c 20 "$work/plain" | hexof)
    computed=$({ head -c 16 "$file"; printf '%20s' ''; tail -c +21 "$work/plain"; } | sha1sum | cut -c1-40)
    if [ "$stored" != "$computed" ]; then
        echo "digest mismatch: stored $stored computed $computed" >&2
        exit 1
    fi
    tail -c +21 "$work/plain"
    ;;
build)
    text=$2 password=$3 salt=$4 out=$5
    length=$(stat -c %s "$text")
    total=$(((length + 72 + 15) / 16 * 16))
    unhex "$salt" >"$work/salt"
    { printf '%20s' ''; cat "$text"; printf "%$((total - 36 - length))s" ''; } >"$work/body"
    digest=$(cat "$work/salt" "$work/body" | sha1sum | cut -c1-40)
    { unhex "$digest"; tail -c +21 "$work/body"; } >"$work/plain"
    key=$(derive "$password" "$salt")
    { cat "$work/salt"; openssl enc -e -aes-256-cbc -nopad -K "$key" -iv "$salt" <"$work/plain"; } >"$out"
    ;;
*)
    echo "usage: $0 decrypt FILE PASSWORD | build TEXT PASSWORD SALTHEX OUT" >&2
    exit 2
    ;;
esac
