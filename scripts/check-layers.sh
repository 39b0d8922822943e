#!/usr/bin/env bash
# Fails when a file includes across the layer walls (docs/architecture.md). The build's include
# paths already keep Bullet, SDL and stb out of the game; this also catches the headers that sit
# in /usr/include (OpenGL, OpenAL, nlohmann json) and includes of the loop from below it.
set -uo pipefail
cd "$(dirname "$0")/.."

fail=0
report() {
    echo "check-layers: $1" >&2
    fail=1
}

# includes FILE... -> "file:line:header" for every #include
includes() {
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" 2>/dev/null |
        sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1:\2:\3/'
}

sources() { find "$@" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' \) 2>/dev/null | sort; }

game_dirs=(src/flight src/input src/systems src/atmosphere src/views src/instruments src/ai src/game)
game_files=$(sources "${game_dirs[@]}")
platform_files=$(sources src/platform)

# 1. Game code: platform and game headers, and the standard library (no '.' or '/' in the name).
if [ -n "$game_files" ]; then
    while IFS=: read -r file line header; do
        case "$header" in
            \<*/*\> | \<*.*\>) report "$file:$line: game code includes the library header $header" ;;
            \"platform/loop/* | \"platform/sdl/* | \"platform/web/* | \"platform/app/*)
                report "$file:$line: game code may not include the loop or a driver: $header" ;;
        esac
    done < <(includes $game_files)
fi

# 2. The platform never includes game code, and nothing below the loop includes the loop or a
#    backend (SDL, web); the two backends never include each other.
while IFS=: read -r file line header; do
    name=${header:1:${#header}-2}
    case "$header" in
        \"*) ;;
        *) continue ;;
    esac
    case "$name" in
        platform/*) ;;
        *) report "$file:$line: platform code includes game code $header"; continue ;;
    esac
    case "$file" in
        src/platform/loop/* | src/platform/sdl/* | src/platform/web/*) ;;
        *) case "$name" in
               platform/loop/* | platform/sdl/* | platform/web/*)
                   report "$file:$line: ${file%/*} sits below the loop and may not include $header" ;;
           esac ;;
    esac
    case "$file" in
        src/platform/loop/*) case "$name" in
               platform/sdl/* | platform/web/*)
                   report "$file:$line: the loop may not include a backend $header" ;;
           esac ;;
        src/platform/sdl/*) case "$name" in
               platform/web/*) report "$file:$line: the SDL backend may not include the web one $header" ;;
           esac ;;
        src/platform/web/*) case "$name" in
               platform/sdl/*) report "$file:$line: the web backend may not include the SDL one $header" ;;
           esac ;;
    esac
done < <(includes $platform_files)

# 3. Each library inside its own folder.
check_library() {  # pattern, allowed path regex, library name
    local pattern=$1 allowed=$2 what=$3
    while IFS=: read -r file line header; do
        [[ "$file" =~ $allowed ]] || report "$file:$line: $what ($header) outside its backend"
    done < <(includes $platform_files $game_files | grep -E ":<($pattern)")
}
check_library 'bt|Bullet|LinearMath' '^src/platform/physics/' 'Bullet'
check_library 'SDL' '^src/platform/sdl/' 'SDL'
check_library 'epoxy/|GL/|GLES' '^src/platform/(render/gl|sdl)/' 'OpenGL'
check_library 'emscripten' '^src/platform/web/' 'Emscripten'
check_library 'AL/' '^src/platform/audio/openal/' 'OpenAL'
check_library 'nlohmann/' '^src/platform/core/Json\.h$' 'nlohmann json (use platform/core/Json.h)'
check_library 'stb' '^src/platform/(terrain|render/gl)/' 'stb'

if [ "$fail" -ne 0 ]; then
    echo "check-layers: the walls are drawn in docs/architecture.md" >&2
    exit 1
fi
echo "check-layers: $(echo $game_files $platform_files | wc -w) files keep to their layers"
