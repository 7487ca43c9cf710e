#!/usr/bin/env bash
# Installs the Debian packages that building and testing MORB needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(cmake g++ make libncurses-dev libtomlplusplus-dev libfmt-dev libcups2-dev
          libgps-dev pkg-config libgtest-dev libgmock-dev tmux cups-daemon cups-client gpsd dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  # Without recommends: the print server tests need only cupsd and the admin
  # commands, not the desktop printing stack (avahi, colord, systemd).
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
