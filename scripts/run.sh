#!/usr/bin/env bash
# Builds the program and opens it on the sample registry, in the working folder
# work-registry/ (made from samples/ on the first run; the program saves into it).
#   --screenshot FILE   run on a virtual screen (Xvfb) instead, save a picture of the window
#                       to FILE and quit; in the language of the locale (LANG=en_US.UTF-8:
#                       English).
#   --screenshots DIR   make the README's pictures in DIR, each on a fresh copy of the samples:
#                       main-window, row-reason, key-list, find-filter, menu, record-card,
#                       printed-page and scaled (.png).
# Both run with a settings folder of their own, so the user's settings are neither read nor
# changed. REGISTRY_BUILD_DIR chooses the build folder (build/), REGISTRY_JOBS the number of
# compile jobs (all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

# ---- Driving the window on a virtual screen -------------------------------------------------
# There is no window manager there: every top-level window of the program, popups and tooltips
# included, lies where the program put it, and the keyboard goes to the window given the focus.
# Places are found from the windows' geometry and the pictures, never from fixed coordinates.

# The Fusion style's selection colour, by which the current cell is found in a picture.
readonly kSelection='srgb(48,140,198)'

fail() {
    echo "run.sh: $*" >&2
    exit 1
}

# Starts the program on $folder (a fresh copy of the samples there when $fresh is 1) and
# waits for its window; sets $pid and $window.
start_program() {
    if ((fresh)); then
        rm -rf "$folder"
        mkdir -p "$folder"
        cp samples/*.txt "$folder"/
    fi
    # The pointer waits off the window, where it makes no tooltip show.
    xdotool mousemove 0 0
    local locale=()
    [[ -n "${REGISTRY_PROGRAM_LOCALE:-}" ]] && locale=(LC_ALL="$REGISTRY_PROGRAM_LOCALE" LANGUAGE=)
    env "${locale[@]}" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$scratch/config" \
        XDG_RUNTIME_DIR="$scratch/runtime" "$program" "$folder" &
    pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) ||
        fail "the window did not open"
    xdotool windowfocus --sync "$window"
    settle
}

stop_program() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# Prints the rectangle (WxH+X+Y) that holds every window of the program now shown.
shown_area() {
    local left=100000 top=100000 right=0 bottom=0 X Y WIDTH HEIGHT SCREEN WINDOW
    for shown in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$shown")"
        ((X < left)) && left=$X
        ((Y < top)) && top=$Y
        ((X + WIDTH > right)) && right=$((X + WIDTH))
        ((Y + HEIGHT > bottom)) && bottom=$((Y + HEIGHT))
    done
    ((right > left)) || fail "no window of the program is shown"
    echo "$((right - left))x$((bottom - top))+$left+$top"
}

shown_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

# Waits until a popup (a menu, a key list, a tooltip) shows besides the main window.
wait_for_popup() {
    for _ in $(seq 100); do
        (($(shown_windows) > 1)) && return 0
        sleep 0.1
    done
    fail "$1: no popup showed"
}

# Saves a picture of everything the program shows to $1.
capture() { import -window root -crop "$(shown_area)" +repage "$1"; }

# Waits until two pictures taken one after the other are the same: the window has painted.
settle() {
    local previous="$scratch/settle-a.png" latest="$scratch/settle-b.png"
    capture "$previous"
    for _ in $(seq 50); do
        sleep 0.2
        capture "$latest"
        [[ "$(compare -metric AE "$previous" "$latest" null: 2>&1)" == 0 ]] && return 0
        mv "$latest" "$previous"
    done
    fail "the window kept changing"
}

# Saves the picture of what the program shows to $1. A text caret blinks, half a second on and
# half off: of the pictures taken over more than one blink the darkest is one with the caret,
# so that every run saves the same picture.
shoot() {
    local frame darkest="" least=2 mean
    settle
    for n in 1 2 3 4 5 6 7; do
        frame="$scratch/frame-$n.png"
        capture "$frame"
        mean=$(convert "$frame" -colorspace gray -format '%[fx:mean]' info:)
        if awk -v a="$mean" -v b="$least" 'BEGIN { exit !(a < b) }'; then
            least=$mean
            darkest=$frame
        fi
        sleep 0.2
    done
    cp "$darkest" "$1"
    echo "Saved $1"
}

# Prints "X Y", the screen point at the middle of the current cell, found by its colour in a
# picture of the main window.
current_cell_middle() {
    # shellcheck disable=SC2034  # all that getwindowgeometry sets, so that none is left over
    local picture="$scratch/current.png" X Y WIDTH HEIGHT SCREEN WINDOW box width height left top
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window "$window" "$picture"
    box=$(convert "$picture" -fuzz 8% -fill black +opaque "$kSelection" -trim \
        -format '%w %h %X %Y' info: 2>/dev/null)
    read -r width height left top <<<"$box"
    ((width > 1 && height > 1)) || fail "the current cell is not to be seen"
    echo "$((X + left + width / 2)) $((Y + top + height / 2))"
}

# The grid gets the keyboard the way a user gives it: closing the find bar returns there.
focus_grid() {
    xdotool key ctrl+f
    settle
    xdotool key Escape
}

picture_window() {
    start_program
    shoot "$1"
    stop_program
}

picture_row_reason() {
    start_program
    focus_grid
    # The last vehicle of the samples names an owner that does not exist.
    xdotool key ctrl+Home
    xdotool key --repeat 6 --delay 50 Down
    settle
    local middle x y
    middle=$(current_cell_middle)
    read -r x y <<<"$middle"
    # The pointer comes to rest on the row, so that its tooltip shows.
    xdotool mousemove "$((x - 10))" "$y" sleep 0.2 mousemove "$x" "$y"
    wait_for_popup "$1"
    shoot "$1"
    stop_program
}

picture_key_list() {
    start_program
    focus_grid
    # The first vehicle's model: typing opens the editor, the key list follows the text.
    xdotool key ctrl+Home Right Right
    xdotool type --delay 100 "г"
    settle
    shoot "$1"
    stop_program
}

picture_find_filter() {
    start_program
    xdotool key ctrl+f
    settle
    xdotool type --delay 100 "116"
    settle
    # Alt+К ticks the filter's check box; a filter changes the rows below.
    xdotool key alt+Cyrillic_ka
    settle
    shoot "$1"
    stop_program
}

picture_menu() {
    start_program
    xdotool key alt+Cyrillic_pe
    wait_for_popup "$1"
    shoot "$1"
    stop_program
}

picture_record_card() {
    start_program
    focus_grid
    # The vehicle whose owner does not exist: the card shows its fields and why.
    xdotool key ctrl+Home
    xdotool key --repeat 6 --delay 50 Down
    xdotool key ctrl+shift+k
    wait_for_popup "$1"
    shoot "$1"
    stop_program
}

# The first page of the vehicles as Файл › «Экспорт в PDF…» prints them, as a picture.
picture_printed_page() {
    start_program
    rm -f "$folder/transports.pdf"
    xdotool key alt+Cyrillic_ef
    wait_for_popup "$1"
    xdotool key d
    # The save dialog offers transports.pdf in the registry's folder.
    wait_for_popup "$1"
    settle
    xdotool key Return
    for _ in $(seq 50); do
        [[ -s "$folder/transports.pdf" ]] && break
        sleep 0.2
    done
    [[ -s "$folder/transports.pdf" ]] || fail "$1: no PDF was written"
    stop_program
    pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$folder/transports.pdf" "${1%.png}"
    echo "Saved $1"
}

# Internal, run under xvfb-run: --on-virtual-screen PROGRAM SCRATCH FOLDER FRESH, then pairs
# of a picture's name (window, row_reason, ...) and its file.
if [[ "${1:-}" == "--on-virtual-screen" ]]; then
    program="$2" scratch="$3" folder="$4" fresh="$5"
    shift 5
    pid=""
    trap '[[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true' EXIT
    while (($# >= 2)); do
        "picture_$1" "$2"
        shift 2
    done
    exit 0
fi

# ---- Building, then the window, a picture or the README's pictures --------------------------

screenshot=""
screenshots=""
if [[ "${1:-}" == "--screenshot" ]]; then
    screenshot="$(realpath -m "${2:?--screenshot needs a file name}")"
elif [[ "${1:-}" == "--screenshots" ]]; then
    screenshots="$(realpath -m "${2:?--screenshots needs a folder}")"
    # The README's pictures show the window in its own language, whatever the user's locale;
    # only the program gets it, as xdotool types Cyrillic only in a locale the system has.
    export REGISTRY_PROGRAM_LOCALE=ru_RU.UTF-8
fi

build="${REGISTRY_BUILD_DIR:-build}"
bash scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${REGISTRY_JOBS:-$(nproc)}" --target vehicle-registry
program="$(realpath "$build")/src/app/vehicle-registry"

if [[ -n "$screenshot" || -n "$screenshots" ]]; then
    # The pictures show the program as it looks by itself, whatever this shell's Qt settings.
    unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
        QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI
    scratch="$(mktemp -d -t registry-pictures.XXXXXX)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -m 700 "$scratch/runtime"
fi

if [[ -n "$screenshots" ]]; then
    mkdir -p "$screenshots"
    # The folder's name is in the pictures' status line: one that stays from run to run keeps
    # the pictures the same while the window is.
    samples="$(realpath "$build")/registry"
    trap 'rm -rf "$scratch" "$samples"' EXIT
    xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/run.sh --on-virtual-screen \
        "$program" "$scratch" "$samples" 1 window "$screenshots/main-window.png" \
        row_reason "$screenshots/row-reason.png" key_list "$screenshots/key-list.png" \
        find_filter "$screenshots/find-filter.png" menu "$screenshots/menu.png" \
        record_card "$screenshots/record-card.png" printed_page "$screenshots/printed-page.png"
    # Twice the size, on a screen that holds it.
    QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2560x1600x24" bash scripts/run.sh \
        --on-virtual-screen "$program" "$scratch" "$samples" 1 window "$screenshots/scaled.png"
    exit 0
fi

if [[ ! -d work-registry ]]; then
    mkdir work-registry
    cp samples/*.txt work-registry/
    echo "Made work-registry/ from samples/."
fi

if [[ -n "$screenshot" ]]; then
    mkdir -p "$(dirname "$screenshot")"
    xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/run.sh --on-virtual-screen \
        "$program" "$scratch" "$(realpath work-registry)" 0 window "$screenshot"
    exit 0
fi

cd work-registry
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display here (DISPLAY is not set), so the window cannot open." >&2
    echo "On a desktop, run this script again; here, try: bash scripts/run.sh --screenshot shot.png" >&2
    exit 1
fi
exec "$program"
