#!/usr/bin/env bash
# Builds the Release tree and starts the terminal SarvikStation against the local backend,
# logged in with a demo account, with one command:
#   scripts/run.sh [demo account] [qvbackend options...]
# (default account 13800138000; the backend prints the others; "qvbackend --help" lists its
# options, which override the ones given here, e.g. --phase us=after or --rate all=0).
# One Release tree (build/release) builds the terminal and the backend qvbackend with its
# loopback peers (QV_BUILD_PEERS, without the test suites), so each library compiles once.
# The backend starts with every market open, every kind of push on (prices move on stocks,
# indices, options, warrants and bull/bear contracts), fixed ports and a fresh state folder
# that keeps its test authority: killed and restarted with the command line printed below,
# it serves a running terminal again. The terminal gets its own configuration folder there
# (XDG_CONFIG_HOME), pointed at the backend's configuration server and trusting its test
# authority. The demo account is saved through the terminal's own saved-login code with
# automatic login on (its password passes on a pipe, never on a command line), so the login
# dialog logs in by itself. When the terminal ends, the backend is stopped; the state folder
# (with the terminal's and the backend's logs) stays and is named at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
account=13800138000
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  account="$1"
  shift
fi
jobs="${JOBS:-3}"

bash "$root/scripts/install-deps.sh"
# RELEASE_DIR puts the tree elsewhere (two runs from one checkout, each with its own tree).
release="${RELEASE_DIR:-$root/build/release}"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF \
  -DQV_BUILD_PEERS=ON >/dev/null
cmake --build "$release" -j "$jobs" --target SarvikStation SarvikStationReporter SarvikStationSeed CrashReporter qvbackend

station_dir="$release/terminal/station"
state="$(mktemp -d "${TMPDIR:-/tmp}/sarvik-run.XXXXXX")"
# Pushes per second of each kind: a lively market that a terminal follows without lag. Each push
# is a trade that every view of its instrument takes together, so a stock page's stock trades at
# its slowest view's pace (time-share points and bars, 20 a second), a list's rows at the list's.
backend_command=("$release/testing/backend/qvbackend" --market-open --state "$state" --out "$state/backend.txt"
  --https-port 18443 --http-port 18480 --quote-port 18410 --oms-port 18420
  --rate snapshots=200 --rate books=100 --rate deals=100 --rate bars=20 --rate timeshare=20 --rate lists=20
  --rate orders=5 "$@")
"${backend_command[@]}" >"$state/backend.log" 2>&1 &
backend=$!
stop_backend() {
  kill "$backend" 2>/dev/null || true
  wait "$backend" 2>/dev/null || true
  echo "run.sh: backend stopped; state folder $state"
}
trap stop_backend EXIT

for _ in $(seq 1 600); do
  [ -s "$state/backend.txt" ] && break
  if ! kill -0 "$backend" 2>/dev/null; then
    echo "run.sh: the backend did not start:" >&2
    cat "$state/backend.log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$state/backend.txt" ] || { echo "run.sh: the backend did not report its addresses" >&2; exit 1; }
cat "$state/backend.txt"
echo "run.sh: to restart the backend under the running terminal, stop it (kill $backend) and run:"
printf ' %q' "${backend_command[@]}"
echo

config="$(sed -n 's/^configuration server: //p' "$state/backend.txt")"
authority="$(sed -n 's/^authority to trust: //p' "$state/backend.txt")"
# "demo user: +86 13800138000 / Demo1234, trade account ..."
line="$(grep -E "^demo user: [^ ]+ ${account} / " "$state/backend.txt" || true)"
[ -n "$line" ] || { echo "run.sh: ${account} is no demo account of the backend" >&2; exit 1; }
area="$(printf '%s\n' "$line" | awk '{print $3}')"
password="$(printf '%s\n' "$line" | sed -E 's/^demo user: [^ ]+ [^ ]+ \/ ([^,]+).*$/\1/')"

export XDG_CONFIG_HOME="$state/config"
# Qt wants a private runtime folder and warns without one (a root shell, a plain ssh session):
# such a run gets one in the state folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$state/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
printf '%s\n' "$password" | "$station_dir/SarvikStationSeed" --config-base "$config" --ca "$authority" \
  --account "$account" --area "$area" --postpone-offer
unset password

echo "run.sh: starting SarvikStation as ${area} ${account}"
set +e
(cd "$state" && "$station_dir/SarvikStation")
code=$?
set -e
# 100 (switch user) and 101 (language changed): the terminal started a fresh copy of itself;
# after a crash the crash reporter runs and may start one. The backend stays until every copy
# of this program file (this user's) and the reporter have ended.
programs=("$(readlink -f "$station_dir/SarvikStation")")
for reporter in SarvikStationReporter CrashReporter; do
  [ -x "$station_dir/$reporter" ] && programs+=("$(readlink -f "$station_dir/$reporter")")
done
running() {
  local p exe program
  for p in /proc/[0-9]*; do
    exe="$(readlink "$p/exe" 2>/dev/null)" || continue
    for program in "${programs[@]}"; do
      [ "$exe" = "$program" ] && return 0
    done
  done
  return 1
}
# A copy starts its successor just before it ends, and a scan lists the processes before it
# reads them one by one: one scan can miss both the copy that ended meanwhile and the new one
# that was not listed yet. Two empty scans a second apart mean that no copy runs.
ended() { ! running && sleep 1 && ! running; }
if [ "$code" != 0 ] && ! ended; then
  case "$code" in
    100) reason="a switch of user, which started a fresh copy" ;;
    101) reason="a change of language, which started a fresh copy" ;;
    *) reason="code $code; the crash reporter or a fresh copy still runs" ;;
  esac
  echo "run.sh: SarvikStation ended with $reason; waiting for it to end"
  until ended; do sleep 1; done
  # The last copy is not this script's child, so its exit code reaches no one here: its end as
  # the log has it (a Beta version logs it). A copy logs its start with a restart word and its
  # end on every path but a crash, so a start after the last end means it ended without one.
  last="$(cat "$XDG_CONFIG_HOME"/RWHF/*/Log/log.log 2>/dev/null | awk '
    / - switch user start$/ { code = "" }
    / - (event loop|start-up) ended with -?[0-9]+$/ { code = $NF }
    END { print code }')"
  if [ -n "$last" ]; then
    echo "run.sh: the last SarvikStation has ended with code $last"
    exit "$last"
  fi
  echo "run.sh: the last SarvikStation has ended without logging its end (a crash?)"
  exit 1
fi
echo "run.sh: SarvikStation ended with code $code"
exit "$code"
