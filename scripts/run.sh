#!/usr/bin/env bash
# Builds the program and opens it on the sample registry, in the working folder
# work-registry/ (made from samples/ on the first run; the program saves into it).
#   --screenshot FILE   run on a virtual screen (Xvfb) instead, save a picture of the window
#                       to FILE and quit. REGISTRY_BUILD_DIR chooses the build folder (build/).
set -euo pipefail
cd "$(dirname "$0")/.."

screenshot=""
if [[ "${1:-}" == "--screenshot" ]]; then
    screenshot="$(realpath -m "${2:?--screenshot needs a file name}")"
fi

build="${REGISTRY_BUILD_DIR:-build}"
bash scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vehicle-registry
program="$(realpath "$build")/src/app/vehicle-registry"

if [[ ! -d work-registry ]]; then
    mkdir work-registry
    cp samples/*.txt work-registry/
    echo "Made work-registry/ from samples/."
fi
cd work-registry

if [[ -n "$screenshot" ]]; then
    # The window opens at its design place (210, 79) and size (739 x 569); the virtual
    # screen has no window manager, so the picture is cut to the window itself.
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        "$1" & pid=$!
        sleep "${SCREENSHOT_DELAY:-2}"
        import -window root -crop 739x569+210+79 +repage "$2"
        kill "$pid"' _ "$program" "$screenshot"
    echo "Saved $screenshot"
    exit 0
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display here (DISPLAY is not set), so the window cannot open." >&2
    echo "On a desktop, run this script again; here, try: bash scripts/run.sh --screenshot shot.png" >&2
    exit 1
fi
exec "$program"
