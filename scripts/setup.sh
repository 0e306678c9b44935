#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs apt directly as root, through sudo otherwise; never asks questions.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libbullet-dev librecast-dev libsdl2-dev libepoxy-dev libimgui-dev
  nlohmann-json3-dev libsqlite3-dev libcli11-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3-jsonschema
  clang-14 libclang-rt-14-dev
  xvfb libgl1-mesa-dri libegl1 libegl-dev libgles-dev fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo -n)
else
  echo "setup: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq < /dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" < /dev/null
