#!/usr/bin/env bash
# The project's one test command: installs what is missing, builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test through CTest, then
# builds the network libraries' tests, the safety tests of the loopback quote and order-system
# servers, the log facade's and the pages' thread suites with ThreadSanitizer (build/tsan) and
# runs them; any report fails the run.
#
#   scripts/test.sh --tsan   only the ThreadSanitizer part.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=default
case "${1:-}" in
  --tsan) mode=tsan ;;
  "") ;;
  *) echo "usage: $0 [--tsan]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh

jobs=$(nproc)
# A fresh clone starts with an empty compiler cache: in depend mode a miss compiles once and
# takes the headers from the compiler's dependency file, instead of running the preprocessor
# a second time only to hash its output.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
# Line tables are all the sanitizers' reports need; full debug information costs a tenth of
# the compile and most of the link.
debug_info=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
# Most tests spend their time waiting on loopback peers and timers, not computing: run half as
# many again as there are cores, which matters on a small machine. Twice as many leaves the suites
# that run a whole backend (quote, order and web servers) starved now and then under the sanitizers.
test_jobs=$((jobs * 3 / 2))
[ "$test_jobs" -ge 2 ] || test_jobs=2

# CTest runs each test suite in one process (cmake/QvGTestSuites.cmake): count the cases from
# the full output it logged.
report_cases() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  echo "Cases: $(grep -c '^\[       OK \]' "$log") passed," \
    "$(grep -c '^\[  FAILED  \] [^ ]* ([0-9]* ms)$' "$log") failed," \
    "$(grep -c '^\[  SKIPPED \] [^ ]* ([0-9]* ms)$' "$log") skipped"
}

run_tsan() {
  local build=build/tsan
  export QT_QPA_PLATFORM=offscreen
  # Qt's own event loops instead of glib's: glib's hand-overs between threads have no names a
  # suppression could give.
  export QT_NO_GLIB=1
  # The programs built here, the labels whose every suite runs, and the thread suites run from
  # the other programs (a page's suite that pushes from threads against the GUI thread): a new
  # thread suite adds its name to thread_suites and, where it is new, its program.
  # qv_tsan_probe races on purpose in a queued slot, a QThread, a QtConcurrent task and a posted
  # functor: its tests pass only when the list below still lets those races be reported, since a
  # list that hid our code inside Qt would make every suite here pass for nothing.
  local programs=(QV_Common_tests QV_Rpc_tests TradeGate_tests SarvikCore_tests qv_testing_quoteserver_tests
    qv_testing_omsserver_tests SarvikSelfStock_tests SarvikMarket_tests SarvikSignalStock_thread_tests
    SarvikAppTrading_tests qv_tsan_probe)
  local labels=(QV_Rpc TradeGate SarvikCore qv_testing_quoteserver qv_testing_omsserver qv_tsan_probe)
  local thread_suites=(LogThreads PanelThreads QuoteTableTest MarketPageTeardown TimerThreads TeardownThreads TicketThreads
    AppPositionsThreads)
  # ThreadSanitizer cannot share a process with AddressSanitizer: plain flags, no QV_SANITIZE.
  # Compiled by clang without optimisation, which takes well under gcc's time at -O1 and
  # runs these tests no slower.
  cmake -S . -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug "${debug_info[@]}" \
    -DCMAKE_C_FLAGS="-fsanitize=thread -O0 -fno-omit-frame-pointer" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -O0 -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
    -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
    -DQV_SANITIZE=OFF \
    -DQV_BUILD_TESTS=ON \
    -DQV_BUILD_BENCH=OFF
  cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"
  # One list for every suite: only the hand-overs of the libraries built without the sanitizer.
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt}
  local joined
  joined=$(IFS='|'; echo "${labels[*]}")
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 300 -L "^(${joined})\$")
  report_cases "$build"
  joined=$(IFS='|'; echo "${thread_suites[*]}")
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 300 -R "^(${joined})\\.")
  report_cases "$build"
}

if [ "$mode" = tsan ]; then
  run_tsan
  exit 0
fi

build=build/test
# clang generates the sanitizers' checks in well under half of gcc's time (every check gcc makes, and
# clang's UndefinedBehaviorSanitizer adds float-to-integer overflow), and its programs start with
# a third of the page faults: this build is most of the test command's cost.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug "${debug_info[@]}" \
  -DQV_SANITIZE=ON \
  -DQV_BUILD_TESTS=ON \
  -DQV_BUILD_BENCH=ON
cmake --build "$build" --parallel "$jobs"

# The fuzz build of the README, kept building: configured with clang and checked on the
# library that once broke it (a shared library linked with --no-undefined) and one target.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja \
    -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
  cmake --build build/fuzz --parallel "$jobs" --target TradeGate quicklz_fuzz_decompress
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --parallel "$test_jobs" --timeout 300)
report_cases "$build"

run_tsan
