#!/usr/bin/env bash
# Runs one fuzz target of the fuzz build (README, fuzz section) with what it needs: its seeds,
# its dictionary, and, for a target that links Qt, the LeakSanitizer suppressions of Qt's own
# leaks with the whole stacks they match on. New findings go to corpus/<target> (kept between
# runs, the seeds stay as they are); a crash is written as corpus/<target>-crash-*.
#
#   scripts/fuzz.sh <target> [seconds] [libFuzzer options...]   e.g. scripts/fuzz.sh fast_fuzz_templates 300
#   scripts/fuzz.sh --list                                      every target the build has, with its seeds
#
# QV_FUZZ_BUILD names the build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${QV_FUZZ_BUILD:-build/fuzz}

# target, its seed folder ("-": none), its dictionary (optional). A target not listed starts
# from its own corpus alone.
table='
SarvikCommon_fuzz_answers            terminal/common/fuzz/seeds/answers
SarvikCommon_fuzz_answers_qjson      terminal/common/fuzz/seeds/answers
SarvikBLL_fuzz_block_file            terminal/bll/fuzz/seeds/block_file
SarvikBLL_fuzz_instrument_records    terminal/bll/fuzz/seeds/instrument_records
SarvikBLL_fuzz_server_command        terminal/bll/fuzz/seeds/server_command
SarvikBLL_fuzz_search_index          terminal/bll/fuzz/seeds/search_index
SarvikBLL_fuzz_config_ini            terminal/bll/fuzz/seeds/config_ini
SarvikBLL_fuzz_quote_message         -                                          terminal/bll/fuzz/quote.dict
SarvikBLL_fuzz_trading_calendar      -                                          terminal/bll/fuzz/calendar.dict
fast_fuzz_templates                  deps/fast/fuzz/seeds/templates
SarvikLoglinDilog_fuzz_station       terminal/logindialog/fuzz/seeds/station
SarvikLoglinDilog_fuzz_bottom_config terminal/logindialog/fuzz/seeds/bottom_config
SarvikLoglinDilog_fuzz_version_offer terminal/logindialog/fuzz/seeds/version_offer
SharedGlobals_fuzz_language          platform/SharedGlobals/fuzz/seeds/language
QV_Common_fuzz_xmlconfig             Base/Common/fuzz/seeds/xmlconfig
SarvikCore_fuzz_inflate              terminal/core/fuzz/seeds/inflate
SarvikStation_fuzz_crashcontext      terminal/station/fuzz/seeds/crashcontext
SarvikAppTrading_fuzz_picture_code   terminal/apptrading/fuzz/seeds/picture_code
t2sdk_fuzz_frames                    platform/sdk/t2sdk/fuzz/seeds/frames
t2sdk_fuzz_recvbiz                   platform/sdk/t2sdk/fuzz/seeds/recvbiz
t2sdk_fuzz_push_link                 platform/sdk/t2sdk/fuzz/seeds/pushlink
QV_Adapter_UFX_fuzz_push             AdapterDll/UFX/fuzz/seeds/push
QV_Adapter_Apex_fuzz_rows            AdapterDll/Apex/fuzz/seeds/rows
QV_Adapter_Phillip_fuzz_listfile     AdapterDll/Phillip/fuzz/seeds/list
QV_Adapter_CICC_fuzz_messages        AdapterDll/CICC/fuzz/seeds/messages
QV_MDParser_fuzz_dbf                 Base/MDParser/fuzz/seeds/dbf
QV_Rpc_fuzz_rpc_message              Base/Rpc/fuzz/seeds/rpc_message
'

# The targets whose leak suppressions can only match on whole stacks: the four that parse JSON
# through Qt (QJsonDocument::fromJson) and the picture code's (fontconfig, first reached by the
# SVG reader's text). Whole stacks halve a target's speed, so the others run without them.
whole_stacks=' SarvikCommon_fuzz_answers_qjson SarvikBLL_fuzz_block_file SarvikStation_fuzz_crashcontext
  SarvikLoglinDilog_fuzz_version_offer SarvikAppTrading_fuzz_picture_code '

entry() { awk -v t="$1" '$1 == t { print; exit }' <<<"$table"; }

# find stops at the first itself: a reader that quits early (head -n 1) would, under pipefail, make
# find's broken pipe the answer whenever a name matches twice.
binary() { find "$build" -type f -perm -u+x -name "$1" -print -quit 2>/dev/null; }

if [ "${1:-}" = --list ]; then
  find "$build" -type f -perm -u+x -name '*fuzz_*' 2>/dev/null | sed 's|.*/||' | sort | while read -r t; do
    read -r _ seeds _ <<<"$(entry "$t")" || true
    echo "$t ${seeds:--}"
  done
  exit 0
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 <target> [seconds] [libFuzzer options...] | --list" >&2
  exit 2
fi
target=$1
shift
seconds=60
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

bin=$(binary "$target")
if [ -z "$bin" ]; then
  echo "$target: not built in $build (cmake --build $build --target $target)" >&2
  exit 2
fi
seeds=- dict=
read -r _ seeds dict <<<"$(entry "$target")" || true
seeds=${seeds:--}

# Whole paths: a harness may work in a folder of its own (the OMD parser keeps its tables in
# the working folder), and libFuzzer writes its findings and reads the rest after it moved.
corpus=$PWD/corpus/$target
mkdir -p "$corpus"
args=(-max_total_time="$seconds" -artifact_prefix="$corpus-")
[ -n "$dict" ] && args+=(-dict="$PWD/$dict")
args+=("$@" "$corpus")
[ "$seeds" != - ] && args+=("$PWD/$seeds")

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Qt's JSON parser and its GUI libraries keep a few allocations of their own for good; the
# suppressions name them by frame, which only whole stacks through Qt and fontconfig (built
# without frame pointers) reach. ldd's whole answer is taken first: grep -q reading from ldd
# quits at the first match, and under pipefail ldd's broken pipe then says "no Qt".
libs=$(ldd "$bin" 2>/dev/null) || true
if [[ $libs == *libQt5Core* ]]; then
  export LSAN_OPTIONS=suppressions=$PWD/terminal/common/fuzz/qt-lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
fi
# shellcheck disable=SC2086  # word splitting turns the list's line break into a space
if [[ " $(echo $whole_stacks) " == *" $target "* ]]; then
  export ASAN_OPTIONS=fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
fi
exec "$bin" "${args[@]}"
