#!/usr/bin/env bash
# Unpacks Bullet's sources for the browser build from Debian's own source package, the same
# version as the libbullet-dev the desktop build links, cached in the build folder (never in
# the repository). Prints the source folder (the one holding btBulletDynamicsAll.cpp).
# Usage: scripts/web-bullet.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: web-bullet.sh BUILD_DIR}
cache="$build/bullet"
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

version=$(dpkg-query -W -f='${Version}' libbullet-dev 2>/dev/null || true)
upstream=${version#*:}
upstream=${upstream%-*}
stamp="$cache/unpacked-$upstream"
if [ -n "$upstream" ] && [ -f "$stamp" ]; then
    cat "$stamp"
    exit 0
fi

tarball=$(ls "$cache"/bullet_*.orig.tar.* 2>/dev/null | head -n 1 || true)
if [ -z "$tarball" ] || { [ -n "$upstream" ] && [[ "$tarball" != *"_${upstream}.orig."* ]]; }; then
    rm -f "$cache"/bullet_*
    # apt-get source writes into the working folder; a source entry must exist (install-deps web).
    (cd "$cache" && apt-get source --download-only -qq "bullet${version:+=$version}" >&2) || {
        echo "web-bullet: cannot fetch Debian's bullet source package (run ./scripts/install-deps.sh web)" >&2
        exit 1
    }
    tarball=$(ls "$cache"/bullet_*.orig.tar.* | head -n 1)
fi

rm -rf "$cache/src-tree"
mkdir -p "$cache/src-tree"
tar -xf "$tarball" -C "$cache/src-tree" --strip-components=1
src="$cache/src-tree/src"
[ -f "$src/btBulletDynamicsAll.cpp" ] || { echo "web-bullet: no src/btBulletDynamicsAll.cpp in $tarball" >&2; exit 1; }
echo "$src" >"$stamp"
echo "$src"
