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

# `make web` builds for the browser with Debian's Emscripten and tests in its Chromium:
# ./scripts/install-deps.sh web. Bullet for the browser is compiled from Debian's own source
# package (scripts/web-bullet.sh), which needs the deb-src twin of the system's deb entries.
if [ "${1:-}" = "web" ]; then
  packages+=(emscripten node-acorn chromium xz-utils python3)
  # Node (for the headless run and the browser tests) may come with its own npm already.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

web_sources=/etc/apt/sources.list.d/aloft-deb-src.sources
need_sources=0
if [ "${1:-}" = "web" ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
   ! grep -qs '^deb-src' /etc/apt/sources.list; then
  need_sources=1
fi

if [ ${#missing[@]} -eq 0 ] && [ "$need_sources" -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$need_sources" -eq 1 ]; then
  # The same archives and suites as the deb entries, for source packages only.
  deb_file=$(grep -rls '^Types:.*deb' /etc/apt/sources.list.d/*.sources | head -n 1)
  if [ -n "$deb_file" ]; then
    echo "install-deps: adding source entries ($web_sources, from $deb_file)"
    sed -E 's/^Types:.*/Types: deb-src/' "$deb_file" | "${sudo_cmd[@]}" tee "$web_sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    echo "install-deps: adding source entries (${web_sources%.sources}.list)"
    grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee "${web_sources%.sources}.list" >/dev/null
  fi
fi
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
