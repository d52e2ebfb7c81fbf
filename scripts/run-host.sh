#!/usr/bin/env bash
# Builds the Release tree and starts the host program qvhost on its example configuration:
# two simulated exchanges (signal-based "ve" and synchronous "veasyc") with a fresh local
# database and a demo account, ready to trade from the console ("help" lists the commands).
#   scripts/run-host.sh [extra qvhost arguments]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target qvhost

# A fresh folder each time: the databases under config/ start empty.
run="$build/host-run"
rm -rf "$run"
mkdir -p "$run"
cp -r "$root/platform/host/example/." "$run/"
cd "$run"
exec "$build/platform/host/qvhost" --config qvhost.xml --plugins "$build/plugins" --init-db "$@"
