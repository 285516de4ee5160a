#!/usr/bin/env bash
# Runs scripts/run off screen with the programs of a build (on free ports) and checks that the
# demo character played on the default world has its vocation from the account site and that
# the world's picture was written.
#   run_script_check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir="$1"
build_dir="$2"
output="$(env -u DISPLAY -u WAYLAND_DISPLAY bash "$source_dir/scripts/run" --build="$build_dir" \
  --login-port=0 --seconds=4 2>&1)"
code=$?
printf '%s\n' "$output"
fail() {
  echo "run_script_check: $1" >&2
  exit 1
}
[ "$code" = 0 ] || fail "scripts/run exited with code $code"
grep -q "Session: the HUD shows the vocation 'knight'" <<<"$output" ||
  fail "the HUD never showed the character's vocation"
grep -q "scripts/run: the world's picture: " <<<"$output" || fail "no picture of the world"
echo "run_script_check: the default world's run shows the vocation"
