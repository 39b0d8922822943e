#!/usr/bin/env bash
# Installs the Debian packages Aloft builds and tests with. Safe to run again:
# it only asks apt for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libbullet-dev libsdl2-dev libepoxy-dev libopenal-dev
  nlohmann-json3-dev libstb-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth libgl1-mesa-dri libegl-mesa0 sox
  xdotool  # scripts/try-window.sh presses keys in a window on a virtual display
  gpsbabel  # the flight-log tests read the IGC files back with it
)

# `make fuzz` also needs clang and its libFuzzer runtime: ./scripts/install-deps.sh fuzz
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi

# `make test-clang` builds the suite with Debian's clang as well: ./scripts/install-deps.sh clang
if [ "${1:-}" = "clang" ]; then
  packages+=(clang)
fi

# Several work trees building at once share one compiler cache: ./scripts/install-deps.sh dev,
# then configure with -DCMAKE_CXX_COMPILER_LAUNCHER=ccache. pngquant shrinks the screenshots in docs/.
if [ "${1:-}" = "dev" ]; then
  packages+=(ccache pngquant)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
