#!/usr/bin/env bash
# Frames per second of the game's window under Xvfb's software rendering, with
# 150 balls on the board against an empty scene, in the same run.
#
#   bench/window_fps.sh [BUILD_DIR] [FRAMES]
#
# Builds nothing itself: give it a build folder with the tumbrelix executable
# (default build/release, as scripts/play makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
frames=${2:-1500}
exe="$build/tumbrelix"
[ -x "$exe" ] || { echo "bench: no $exe; build it first (cmake --preset release && cmake --build --preset release --target tumbrelix)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "bench: Xvfb is needed (scripts/setup installs it)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Two scenes of one project: an empty frame, and the same frame with 150 balls
# resting and falling in it (the demo's ball templates: a sprite and a label each).
data=$(cd data && pwd)
walls='{"template": "Demo/Wall", "name": "Floor", "position": [0, -14], "scale": [12, 1]},
  {"template": "Demo/Wall", "name": "Left", "position": [-6, 0], "scale": [1, 30]},
  {"template": "Demo/Wall", "name": "Right", "position": [6, 0], "scale": [1, 30]}'
camera='{"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 15}]}'
printf '{"objects": [%s, %s]}\n' "$camera" "$walls" > "$work/empty.json"
{
  printf '{"objects": [%s, %s' "$camera" "$walls"
  for i in $(seq 0 149); do
    x=$(( (i % 11) - 5 ))
    y=$(( i / 11 ))
    printf ',\n  {"template": "Demo/Ball-0-%d", "name": "Ball %d", "position": [%d.%d, %d.%d]}' $(( i % 3 )) "$i" "$x" $(( (i * 37) % 10 )) $(( y * 2 - 12 )) $(( (i * 53) % 10 ))
  done
  printf '\n]}\n'
} > "$work/balls.json"
cat > "$work/project.json" <<JSON
{
  "scenes": ["empty.json", "balls.json"],
  "templates": ["$data/demo/templates.json"],
  "layers": ["Default", "Balls", "Walls"],
  "physics": { "gravity": [0, -9.81] }
}
JSON

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

run() {
  DISPLAY=$display SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$exe" --project "$work/project.json" --scene "$1" \
    --frames "$frames" --uncapped --fps --data-dir "$work/data" $2 | sed -n 's/.* \([0-9.]*\) frames per second/\1/p'
}
for mode in "" "--software"; do
  label=${mode:-"SDL's default renderer"}
  empty=$(run 0 "$mode")
  balls=$(run 1 "$mode")
  awk -v e="$empty" -v b="$balls" -v l="$label" -v f="$frames" 'BEGIN {
    printf "window 540x960, %s, %d frames: empty scene %.0f fps, 150 balls %.0f fps (%.0f%% of empty); target 300 fps: %s\n",
      l, f, e, b, 100 * b / e, (b >= 300 ? "met" : "missed") }'
done
