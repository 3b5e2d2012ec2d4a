#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing. Safe to run again.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config
      libsnmp-dev snmp snmpd libssl-dev openssl libgtest-dev
      wine wine64 libwine-dev wine64-tools
      xvfb xauth xdotool imagemagick python3 python3-cryptography procps util-linux
      clang libfuzzer-14-dev
      curl atftp tftp-hpa tftpd-hpa iproute2)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
