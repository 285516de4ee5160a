#!/usr/bin/env bash
# The peak memory (VmHWM) of the game drawing off screen against the local test servers, in the
# runs that once let the software GL queue frames without bound: the default world with the frame
# cap lifted (an fps log), the same with a multi-use cooldown of ten minutes that the HUD redraws
# every frame, and a capped run to its scripted picture. The weather is held off; each line gives
# the machine's load beside the figure, since a busy machine draws fewer frames a second.
#   bench/offscreen_memory.sh [--build=DIR] [--seconds=N] [--window]
#     --build=DIR  the built programs (default build/dev); nothing is built
#     --seconds=N  readings of the fps log a run takes (default 15)
#     --window     a window on $DISPLAY in place of the off-screen picture
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/dev"
seconds=15
display=--offscreen
for arg in "$@"; do
  case "$arg" in
    --build=*) build="${arg#--build=}" ;;
    --seconds=*) seconds="${arg#--seconds=}" ;;
    --window) display="" ;;
    *) echo "offscreen_memory: unknown option $arg" >&2; exit 2 ;;
  esac
done
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "offscreen_memory: --seconds takes a whole number of seconds, not '$seconds'" >&2
  exit 2
fi
game="$build/apps/game/game"
server="$build/tests/server/test_server"
for program in "$game" "$server"; do
  if [ ! -x "$program" ]; then
    echo "offscreen_memory: no $program (build the game and test_server first)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
trap 'stop_server; rm -rf "$work"' EXIT

# The runes world (spark runes in the backpack and on the hotkeys), its characters put on a
# multi-use cooldown of ten minutes as they enter.
cooling="$work/cooling.world"
{ cat "$root/tests/server/world/runes.world"; echo "exhausts 600000"; } >"$cooling"

# One run: the servers on free ports with `world`, the game as the demo character with the
# given options; prints the peak memory, the exit code and the load.
measure() {
  local name="$1" world="$2"
  shift 2
  local dir="$work/$name"
  mkdir -p "$dir/pkg/data" "$dir/user"
  "$server" --login-port=0 --game-port=0 --site-port=0 --world="$world" --quiet \
    >"$dir/servers.log" 2>&1 &
  server_pid=$!
  local port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^test_server: login server on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/servers.log")"
    if [ -n "$port" ] || ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -z "$port" ]; then
    cat "$dir/servers.log" >&2
    echo "offscreen_memory: the test servers did not start" >&2
    exit 1
  fi
  for entry in "$root"/data/*; do
    if [ "$(basename "$entry")" != server.cfg ]; then ln -s "$entry" "$dir/pkg/data/"; fi
  done
  ln -s "$root/assets" "$dir/pkg/assets"
  printf '[login]\nhost = "127.0.0.1"\nport = %s\n\n[site]\naccounts = ""\n' "$port" \
    >"$dir/pkg/data/server.cfg"
  local options=()
  if [ -n "$display" ]; then options=("$display"); fi
  SDL_AUDIODRIVER=dummy "$game" "${options[@]}" --data-dir="$dir/pkg" --user-dir="$dir/user" -- \
    --account=100001 --password=lantern-moss-7 --character=Tessaly%20Wren --weather=none \
    --window-size=1280x720 --logout-after=$((seconds * 1000 + 60000)) "$@" >"$dir/game.log" 2>&1 &
  local pid=$! peak=0 kib
  # VmHWM only grows: its last reading before the program ends is the run's peak.
  while kill -0 "$pid" 2>/dev/null; do
    kib="$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
    if [ -n "$kib" ]; then peak="$kib"; fi
    sleep 0.2
  done
  local code=0
  wait "$pid" || code=$?
  stop_server
  local fps=""
  if [ -f "$dir/fps.csv" ]; then
    fps="$(tail -n +2 "$dir/fps.csv" | cut -d, -f2 | awk '{s += $1; n++} END {if (n) printf ", %.0f fps", s / n}')"
  fi
  printf '%-22s VmHWM %4d MiB%s, exit %d, load %s\n' "$name" $((peak / 1024)) "$fps" "$code" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
}

measure uncapped "$root/tests/server/world/hamlet.world" \
  --fps-log="$work/uncapped/fps.csv" --fps-seconds="$seconds"
measure uncapped-cooldown "$cooling" \
  --fps-log="$work/uncapped-cooldown/fps.csv" --fps-seconds="$seconds"
measure capped-picture "$cooling" --screenshot="$work/capped-picture/shot.png" \
  --screenshot-after=$((seconds * 1000)) --quit-after-screenshot
