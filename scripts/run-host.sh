#!/usr/bin/env bash
# Builds the Release tree and starts the host program qvhost on its example configuration:
# two simulated exchanges (signal-based "ve" and synchronous "veasyc") trading from the
# console ("help" lists the commands).
#   scripts/run-host.sh [--reset] [extra qvhost arguments]
#   scripts/run-host.sh [--reset] <plug-in> [extra qvhost arguments]
# The second form runs the example of one plug-in, AdapterDll/<plug-in>/example/qvhost.xml,
# in build/release/host-run-<plug-in>, with the loopback peer it talks to (TapTrade: the TAP
# front "tapfront" on 127.0.0.1:17001; KCBP: the KCBP server "kcbpserver" on 127.0.0.1:21000;
# Vozud: the Vozud server "vozudserver" on 127.0.0.1:23000, and the settlement adapter's
# back-office tables in build/release/host-run-Vozud/backoffice.db through unixODBC; UFX: the UFX gateway "ufxgateway" on
# 127.0.0.1:25000 (requests) and 25001 (pushes); Citic: the CITIC service "citicservice" on
# 127.0.0.1:27000; Agent: the loopback trade agent
# "tradeagent" on 127.0.0.1:17101 with a bridge agent connecting to the adapter on
# 127.0.0.1:17102; AgentSync: the loopback synchronous trade agent "tradeagent sync" on
# 127.0.0.1:17111; VDESH: the VDE feed server "vdefeed" on 127.0.0.1:19001; iAsia: the iAsia
# broker "iasiaserver" on 127.0.0.1:24000 (requests) and 24001 (pushes); CTP: the CTP trader
# and market-data fronts "ctpfront" on 127.0.0.1:17201 and 17202; OMD: the OMD feed server
# "omdfeed" on 127.0.0.1:19101; Quote, QuoteL1: the quote hub "quotehub" on 127.0.0.1:19201;
# MHUSA: the US stock feed "usfeed" on 127.0.0.1:19301;
# Apex: the loopback Apex system "apexserver" on 127.0.0.1:22000 (spoken to through the stand-in
# FixApi kit libFixApi.so);
# CICC: the FIX 4.2 gateway "fixgateway" on 127.0.0.1:26000, with the adapter's data
# dictionary; all built in build/release-testing; CQG needs no peer: the control's stand-in
# plays the example's cqg-scenario.txt, TDF's kit stand-in its tdf-scenario.txt and the LTS level-2
# kit's stand-in its ltsl2-scenario.txt (LTS: its level-1 adapters still need a quote hub on
# 127.0.0.1:19301, which no program serves yet); MktInfo needs no peer either: it reads the tables in
# its example folder). Quote adapters print every record; the console command
# "quotes count" switches to one line a second with the records of each kind.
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

plugin=""
if [ -n "${1:-}" ] && [ "${1#-}" = "$1" ] && [ -f "$root/AdapterDll/$1/example/qvhost.xml" ]; then
  plugin="$1"
  shift
fi

"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null

if [ -n "$plugin" ]; then
  cmake --build "$build" --target qvhost "QV_Adapter_$plugin"
  run="$build/host-run-$plugin"
  if [ "$reset" = 1 ] && [ -d "$run" ]; then
    echo "run-host: --reset: removing $run"
    rm -rf "$run"
  fi
  mkdir -p "$run"
  cp -rn "$root/AdapterDll/$plugin/example/." "$run/"
  cd "$run"
  if [ "$plugin" = Vozud ]; then
    # The settlement adapter's back office: unixODBC reads the data source of this folder, a
    # SQLite file made from the example's schema on the first run.
    export ODBCSYSINI="$run" ODBCINI="$run/odbc.ini"
    driver="$(sed -n 's/^Driver=//p' odbcinst.ini | head -n1)"
    if [ ! -f "$driver" ]; then
      found="$(find /usr/lib /usr/local/lib -name libsqlite3odbc.so 2>/dev/null | head -n1)"
      [ -n "$found" ] && sed -i "s|^Driver=.*|Driver=$found|" odbcinst.ini
    fi
    [ -f backoffice.db ] || sqlite3 backoffice.db < schema-sqlite.sql
  fi
  # The loopback peer of each plug-in, with its arguments; the peers live with the test
  # support, which the release tree leaves out.
  peer=()
  case "$plugin" in
    TapTrade) peer=(tapfront 17001 demo secret A0001) ;;
    KCBP) peer=(kcbpserver 21000) ;;
    Vozud) peer=(vozudserver 23000 autofill) ;;
    UFX) peer=(ufxgateway 25000 25001) ;;
    Citic) peer=(citicservice 27000) ;;
    Agent) peer=(tradeagent 17101 17102) ;;
    AgentSync) peer=(tradeagent sync 17111) ;;
    VDESH) peer=(feeds/vde/vdefeed 19001) ;;
    iAsia) peer=(iasiaserver 24000 24001 autofill) ;;
    Apex) peer=(apexserver 22000 autofill) ;;
    CTP) peer=(ctpfront 17201 17202 9999 demo secret) ;;
    OMD) peer=(feeds/omd/omdfeed 19101) ;;
    Quote | QuoteL1) peer=(feeds/quotehub/quotehub 19201) ;;
    MHUSA) peer=(usfeed/usfeed 19301) ;;
    CICC) peer=(fixgateway 26000 "$root/AdapterDll/CICC/dictionary/FIX42.xml" autofill)
      cp -n "$root/AdapterDll/CICC/dictionary/FIX42.xml" "$run/" ;;
    # The CQG control's stand-in plays the local client of the example's scenario.
    CQG) export QV_CQG_SCENARIO="$run/cqg-scenario.txt" ;;
    # The TDF kit's stand-in plays the example's tdf-scenario.txt.
    TDF) export QV_TDF_SCENARIO="$run/tdf-scenario.txt" ;;
    # The LTS level-2 kit's stand-in plays the example's ltsl2-scenario.txt; the level-2
    # adapter subscribes today's Shanghai list (Beijing time).
    LTS) export QV_LTSL2_SCENARIO="$run/ltsl2-scenario.txt"
      day="$(TZ=Asia/Shanghai date +%Y%m%d)"
      [ -f "cpxx${day:4}.txt" ] || printf '600000 PUFA BANK
600036 CMB
' >"cpxx${day:4}.txt" ;;
    # The PMP kit's stand-in plays the example's phillip-scenario.txt; the instrument list
    # is today's (Beijing time).
    Phillip) export QV_PMP_SCENARIO="$run/phillip-scenario.txt"
      day="$(TZ=Asia/Shanghai date +%Y%m%d)"
      [ -f "instruments-$day.csv" ] || printf '700,%s,Tencent\n5,%s,HSBC\n' "$day" "$day" >"instruments-$day.csv" ;;
  esac
  if [ ${#peer[@]} -gt 0 ]; then
    fronts="$root/build/release-testing"
    cmake -S "$root" -B "$fronts" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=OFF >/dev/null
    # A peer named with its folder (feeds/vde/vdefeed) lives there under testing/; the others
    # in testing/<name>/<name>.
    target="$(basename "${peer[0]}")"
    if [ "$target" = "${peer[0]}" ]; then program="$fronts/testing/$target/$target"; else program="$fronts/testing/${peer[0]}"; fi
    cmake --build "$fronts" --target "$target"
    "$program" "${peer[@]:1}" </dev/null &
    front=$!
    trap 'kill "$front" 2>/dev/null; wait "$front" 2>/dev/null' EXIT
  fi
  "$build/platform/host/qvhost" --config qvhost.xml --plugins "$build/plugins" "$@"
  exit $?
fi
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
