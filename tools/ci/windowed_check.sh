#!/usr/bin/env bash
# The reference host in its window: runs the demos under a virtual display
# (Xvfb), reads back the pixels each presented frame put on the window, and
# requires them to equal the headless run's PNG files byte for byte.
#
#   tools/ci/windowed_check.sh [BUILD_DIR]      (default: build)
#
# Installs SDL2's development package and Xvfb when they are missing (as
# root, quietly), then configures BUILD_DIR again so that ov_host is built
# with its window. Without those packages it says "skipped" and exits 0.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
frames=5
skip() {
  echo "windowed check: skipped ($1)"
  exit 0
}

have_packages() {
  pkg-config --exists sdl2 2>/dev/null && command -v xvfb-run >/dev/null && command -v xauth >/dev/null
}
if ! have_packages; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "windowed check: installing libsdl2-dev, xvfb and xauth"
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq && apt-get install -y -qq libsdl2-dev xvfb xauth; } >/dev/null 2>&1 || true
  fi
  have_packages || skip "SDL2's development package or Xvfb cannot be had here"
fi

# The configure step finds SDL2 now; only ov_host is built again.
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target ov_host >/dev/null
host="$build/tools/ov_host/ov_host"
"$host" --help | grep -q "has the window" || skip "ov_host was built without SDL2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
path="100,100 300,200,1 900,-50,2 320,240,3 -20,470"
compared=0
for demo in shapes orbit sprites cube text effects; do
  common=(--frames "$frames" --fixed-ms 16 --mouse "$path")
  "$host" --headless "${common[@]}" --out "$work/headless/$demo" "examples/$demo.ovs" >/dev/null
  if ! xvfb-run -a -s "-screen 0 1024x768x24" "$host" --windowed "${common[@]}" \
      --dump-presented "$work/windowed/$demo" "examples/$demo.ovs" >"$work/$demo.log" 2>&1; then
    echo "windowed check: $demo failed in its window:"
    cat "$work/$demo.log"
    exit 1
  fi
  for want in "$work/headless/$demo"/frame_*.png; do
    got="$work/windowed/$demo/$(basename "$want")"
    if ! cmp -s "$want" "$got"; then
      echo "windowed check: $demo $(basename "$want"): the window showed other pixels than the headless frame"
      exit 1
    fi
    compared=$((compared + 1))
  done
  if [ "$(ls "$work/windowed/$demo" | wc -l)" != "$(ls "$work/headless/$demo" | wc -l)" ]; then
    echo "windowed check: $demo presented another number of frames in its window"
    exit 1
  fi
done
[ "$compared" -gt 0 ] || { echo "windowed check: no frame was compared"; exit 1; }
echo "windowed check: $compared presented frames equal the headless frames"
