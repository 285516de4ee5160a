#!/usr/bin/env bash
# Checks that released programs run on a player's fresh desktop: each one names as its own
# libraries (its dynamic section's NEEDED entries) only those of the base set below, which
# every desktop install of the distribution has; has no run path into a build tree (only
# "$ORIGIN", the program's own folder, is allowed); and, run with no library path of its own
# (LD_LIBRARY_PATH unset), finds every library it loads, all of them in the system's folders.
#   shipped_libraries_check.sh [--sanitized] PROGRAM...
# With --sanitized (programs of a sanitizer build, never released) the sanitizers' own runtime
# libraries count as base libraries too.
set -uo pipefail

# The base set: the C and C++ runtimes; GL and EGL; the window, sound and video system library
# (which brings X11, Wayland, ALSA and PulseAudio with it); and the system's own TLS, transfer,
# compression, PNG and font libraries.
base=(
  linux-vdso.so.1 ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libstdc++.so.6 libgcc_s.so.1
  libpthread.so.0 libdl.so.2 librt.so.1
  libOpenGL.so.0 libGL.so.1 libGLX.so.0 libEGL.so.1 libGLdispatch.so.0
  libSDL2-2.0.so.0 libX11.so.6 libwayland-client.so.0 libwayland-egl.so.1 libasound.so.2
  libpulse.so.0
  libcrypto.so.3 libssl.so.3 libcurl.so.4 libz.so.1 libzstd.so.1 libpng16.so.16
  libfreetype.so.6 libharfbuzz.so.0
)

sanitizer_runtimes=0
if [ "${1:-}" = "--sanitized" ]; then
  sanitizer_runtimes=1
  shift
fi

failed=0
fail() {
  echo "shipped_libraries_check: $1" >&2
  failed=1
}
[ $# -gt 0 ] || { echo "usage: shipped_libraries_check.sh PROGRAM..." >&2; exit 2; }
for program in "$@"; do
  if [ ! -f "$program" ]; then
    fail "$program does not exist"
    continue
  fi
  dynamic="$(LC_ALL=C readelf -d "$program" 2>&1)" || { fail "$program: $dynamic"; continue; }
  needed=()
  while read -r soname; do needed+=("$soname"); done < <(
    sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p' <<<"$dynamic")
  echo "$program needs: ${needed[*]}"
  for soname in "${needed[@]}"; do
    known=0
    for b in "${base[@]}"; do [ "$soname" = "$b" ] && known=1; done
    if [ "$sanitizer_runtimes" = 1 ]; then
      case "$soname" in libasan.so.* | libubsan.so.* | libtsan.so.*) known=1 ;; esac
    fi
    [ "$known" = 1 ] || fail "$program needs $soname, which is not in the base set"
  done
  while read -r path; do
    for part in ${path//:/ }; do
      [ "$part" = '$ORIGIN' ] || [ "${part#\$ORIGIN/}" != "$part" ] ||
        fail "$program has the run path $part"
    done
  done < <(sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p' <<<"$dynamic")
  loaded="$(env -u LD_LIBRARY_PATH -u LD_PRELOAD ldd "$program" 2>&1)" ||
    { fail "$program: ldd failed: $loaded"; continue; }
  while read -r line; do
    case "$line" in
      *"not found"*) fail "$program: $line" ;;
      *"=> /lib/"* | *"=> /usr/lib/"* | *"=> /lib64/"* | "linux-vdso"* | "/lib64/"* | "") ;;
      *) fail "$program loads a library outside the system's folders: $line" ;;
    esac
  done <<<"$loaded"
done
[ "$failed" = 0 ] && echo "shipped_libraries_check: every program needs only the base set"
exit "$failed"
