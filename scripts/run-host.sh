#!/usr/bin/env bash
# Builds the Release tree and starts the host program qvhost on its example configuration:
# two simulated exchanges (signal-based "ve" and synchronous "veasyc") trading from the
# console ("help" lists the commands).
#   scripts/run-host.sh [--reset] [extra qvhost arguments]
# The run folder build/release/host-run keeps its databases, so a restart continues with the
# account, positions and orders of the last run; --reset starts afresh with new databases
# and demo accounts. The log is build/release/host-run/qvhost.log.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
reset=0
if [ "${1:-}" = "--reset" ]; then
  reset=1
  shift
fi

"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qvhost vesim_setup

run="$build/host-run"
if [ "$reset" = 1 ] && [ -d "$run" ]; then
  echo "run-host: --reset: removing $run"
  rm -rf "$run"
fi
mkdir -p "$run/config"
# The example's files are copied where they are missing: the user's edits of the
# configuration and of the multiplier and price files stay, and the databases are kept.
cp -rn "$root/platform/host/example/." "$run/"
cd "$run"
# The simulated exchange's own set-up: tables and demo accounts where there are none yet.
"$build/AdapterDll/VESim/vesim_setup" qvhost.xml
exec "$build/platform/host/qvhost" --config qvhost.xml "$@"
