#!/usr/bin/env bash
# Builds the program and opens it on the sample registry, in the working folder
# work-registry/ (made from samples/ on the first run; the program saves into it).
#   --screenshot FILE   run on a virtual screen (Xvfb) instead, save a picture of the window
#                       to FILE and quit.
#   --screenshots DIR   the same for the README's three pictures, in a fresh copy of the
#                       samples: the window, a marked row's reason, a reference cell's keys.
# REGISTRY_BUILD_DIR chooses the build folder (build/).
set -euo pipefail
cd "$(dirname "$0")/.."

screenshot=""
screenshots=""
if [[ "${1:-}" == "--screenshot" ]]; then
    screenshot="$(realpath -m "${2:?--screenshot needs a file name}")"
elif [[ "${1:-}" == "--screenshots" ]]; then
    screenshots="$(realpath -m "${2:?--screenshots needs a folder}")"
fi

build="${REGISTRY_BUILD_DIR:-build}"
bash scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target vehicle-registry
program="$(realpath "$build")/src/app/vehicle-registry"

if [[ -n "$screenshots" ]]; then
    mkdir -p "$screenshots"
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    cp samples/*.txt "$scratch"/
    cd "$scratch"
    # Places on a screen without a window manager: the window's top left is at (210, 79)
    # and the data grid's first cell at (378, 119); rows are 24 pixels high.
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        set -e
        "$1" & pid=$!
        sleep 2
        import -window root -crop 739x569+210+79 +repage "$2/main-window.png"
        xdotool mousemove 428 275 click 1    # the vehicle whose owner is missing
        sleep 0.3
        xdotool mousemove 528 273 sleep 0.3 mousemove 530 275
        sleep 2                              # until its tooltip shows
        import -window root -crop 814x569+210+79 +repage "$2/row-reason.png"
        xdotool mousemove 628 131 click --repeat 2 1   # the first vehicle'"'"'s model
        sleep 0.5
        xdotool key ctrl+a type --delay 50 "г"
        sleep 1
        import -window root -crop 739x569+210+79 +repage "$2/key-list.png"
        kill "$pid"' _ "$program" "$screenshots"
    echo "Saved main-window.png, row-reason.png and key-list.png in $screenshots"
    exit 0
fi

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
