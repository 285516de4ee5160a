#!/usr/bin/env bash
# The whole game's frame as a player meets it: the game off screen against tests/server in the
# default world's hamlet, the weather held, and over a window of seconds after the world is
# entered the process's CPU over all its threads (the software GL's among them, from
# /proc/PID/stat), the frames drawn (from --frame-times), the CPU a frame and the peak memory
# (VmHWM). One line of results, with the weather, the size, the walk and the machine's load.
#   bench/measure_game.sh BUILD_DIR [--weather=none|rain|snow|fog] [--size=1280x720]
#                         [--walk] [--uncapped] [--seconds=10] [--label=TEXT] [--shot=PNG]
#                         [--passes]
# --walk walks six tiles east and back again and again; --uncapped lifts the 60 fps cap;
# --shot writes a screenshot 4 s after the world is entered to PNG and measures nothing.
# --passes runs the game with --pass-times and gives, after the line, the last of its lines of
# where the drawing went, pass by pass (the GL is made to finish at every pass then: the frames
# are dearer, the CPU figure of the line is not the game's own).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?the build folder holding apps/game/game and tests/server/test_server}"
shift
weather=none
size=1280x720
walk=0
uncapped=0
seconds=10
label=""
shot=""
passes=0
for arg in "$@"; do
  case "$arg" in
    --weather=*) weather="${arg#--weather=}" ;;
    --size=*) size="${arg#--size=}" ;;
    --walk) walk=1 ;;
    --uncapped) uncapped=1 ;;
    --seconds=*) seconds="${arg#--seconds=}" ;;
    --label=*) label="${arg#--label=}" ;;
    --shot=*) shot="${arg#--shot=}" ;;
    --passes) passes=1 ;;
    *) echo "measure_game.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
build="$(cd "$build" && pwd)"
work="$(mktemp -d /tmp/game_frame_measure.XXXXXX)"
server_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; wait "$game_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "${KEEP_LOG:-}" ] && [ -f "$work/game.log" ]; then cp "$work/game.log" "$KEEP_LOG"; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tests/server/test_server" --login-port=0 --game-port=0 --site-port=0 --quiet \
  >"$work/servers.log" 2>&1 &
server_pid=$!
site_url=""
for _ in $(seq 100); do
  site_url="$(sed -n 's/^test_server: account site on \(http:[^ ]*\)$/\1/p' "$work/servers.log")"
  if [ -n "$site_url" ] || ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
login_port="$(sed -n 's/^test_server: login server on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/servers.log")"
if [ -z "$site_url" ] || [ -z "$login_port" ]; then
  cat "$work/servers.log" >&2
  echo "measure_game.sh: the test servers did not start" >&2
  exit 1
fi
mkdir -p "$work/world/data" "$work/user"
for entry in "$root"/data/*; do
  if [ "$(basename "$entry")" != server.cfg ]; then ln -s "$entry" "$work/world/data/"; fi
done
ln -s "$root/assets" "$work/world/assets"
sed -e "/^\[login\]/,/^\[/s/^port *=.*/port = $login_port/" \
  -e "/^\[site\]/,/^\[/s|^accounts *=.*|accounts = \"$site_url\"|" \
  "$root/data/server.cfg" >"$work/world/data/server.cfg"

run_msec=$(( (seconds + 8) * 1000 ))
args=(--account=100001 --password=lantern-moss-7 --character=Tessaly%20Wren
      --window-size="$size" --weather="$weather" --logout-after="$run_msec"
      --frame-times="$work/user/ft.txt")
if [ "$walk" = 1 ]; then
  clicks=""
  for ((t = 1000; t < run_msec; t += 6000)); do
    clicks+="${clicks:+;}left,6,0,$t;left,-6,0,$((t + 3000))"
  done
  args+=(--clicks="$clicks")
fi
if [ -n "$shot" ]; then
  args+=(--screenshot="$shot" --screenshot-after=4000 --quit-after-screenshot)
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/apps/game/game" --offscreen \
    --data-dir="$work/world" --user-dir="$work/user" -- "${args[@]}" >"$work/game.log" 2>&1 || true
  if [ ! -s "$shot" ]; then tail -20 "$work/game.log" >&2; echo "measure_game.sh: no screenshot" >&2; exit 1; fi
  echo "$shot"
  exit 0
fi
if [ "$passes" = 1 ]; then args+=(--pass-times); fi
if [ "$uncapped" = 1 ]; then args+=(--fps-log="$work/user/fps.csv" --fps-seconds=$((seconds + 6))); fi
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/apps/game/game" --offscreen \
  --data-dir="$work/world" --user-dir="$work/user" -- "${args[@]}" >"$work/game.log" 2>&1 &
game_pid=$!
for _ in $(seq 600); do
  if grep -q "in the world at" "$work/game.log" || ! kill -0 "$game_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if ! grep -q "in the world at" "$work/game.log"; then
  tail -20 "$work/game.log" >&2
  echo "measure_game.sh: the game did not enter the world" >&2
  exit 1
fi
sleep 2
ticks="$(getconf CLK_TCK)"
cpu() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
frames() { wc -l <"$work/user/ft.txt"; }
load_before="$(cut -d' ' -f1 /proc/loadavg)"
c0="$(cpu)"; f0="$(frames)"; t0="$(date +%s.%N)"
sleep "$seconds"
c1="$(cpu)"; f1="$(frames)"; t1="$(date +%s.%N)"
load_after="$(cut -d' ' -f1 /proc/loadavg)"
hwm="$(awk '/VmHWM/{print $2}' "/proc/$game_pid/status")"
awk -v c0="$c0" -v c1="$c1" -v f0="$f0" -v f1="$f1" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    -v hwm="$hwm" -v l0="$load_before" -v l1="$load_after" -v w="$weather" -v s="$size" \
    -v walk="$walk" -v unc="$uncapped" -v label="$label" 'BEGIN {
  secs = t1 - t0; n = f1 - f0; cpu_ms = (c1 - c0) * 1000 / hz;
  printf "%s weather=%s size=%s walk=%d uncapped=%d fps=%.1f cpu_ms_a_frame=%.2f cores=%.2f vmhwm_mib=%.1f load=%s-%s\n",
    label, w, s, walk, unc, n / secs, (n > 0 ? cpu_ms / n : 0), cpu_ms / 1000 / secs, hwm / 1024, l0, l1
}'
if [ "$passes" = 1 ]; then
  grep "Pass times:" "$work/game.log" | tail -1 | sed 's/^.*Pass times: //; s/; /\n  /g'
fi
