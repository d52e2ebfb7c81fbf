#!/usr/bin/env bash
# scripts/fuzz.sh's choice of what a target gets, run on a copy of the script in a tree of its
# own: fake targets that print what they were given, and an ldd that answers with far more than
# a pipe holds, so a reader quitting at the first match (grep -q) always leaves ldd a broken
# pipe. A target that links Qt must get the suppressions every time; one that does not, never.
#
#   fuzz_script_test.sh <path of scripts/fuzz.sh>
set -euo pipefail

script=$1
tree=$(mktemp -d "${TMPDIR:-/tmp}/qv-fuzz-script-XXXXXX")
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree/scripts" "$tree/bin" "$tree/build/fuzz/terminal/bll" "$tree/build/fuzz/Base/Common"
cp "$script" "$tree/scripts/fuzz.sh"

# Each fake target's ldd answer is named beside it: qt, plain, or fail (not a dynamic program).
cat >"$tree/bin/ldd" <<'LDD'
#!/usr/bin/env bash
case $(cat "$1.libs") in
  qt) printf '\tlibQt5Core.so.5 => /usr/lib/x86_64-linux-gnu/libQt5Core.so.5 (0x00007f0000000000)\n' ;;
  fail) echo '	not a dynamic executable' >&2; exit 1 ;;
esac
yes $'\tlibpadding.so.1 => /usr/lib/x86_64-linux-gnu/libpadding.so.1 (0x00007f0000000000)' | head -n 20000
LDD
chmod +x "$tree/bin/ldd"

target() { # folder name answer
  cat >"$tree/build/fuzz/$1/$2" <<'TARGET'
#!/bin/sh
echo "LSAN_OPTIONS=${LSAN_OPTIONS-}"
echo "ASAN_OPTIONS=${ASAN_OPTIONS-}"
printf 'arg %s\n' "$@"
TARGET
  chmod +x "$tree/build/fuzz/$1/$2"
  echo "$3" >"$tree/build/fuzz/$1/$2.libs"
}
target terminal/bll SarvikBLL_fuzz_block_file qt
target terminal/bll SarvikBLL_fuzz_config_ini qt
target Base/Common QV_Common_fuzz_xmlconfig plain
target Base/Common QV_Common_fuzz_notdynamic fail

supp="LSAN_OPTIONS=suppressions=$tree/terminal/common/fuzz/qt-lsan.supp"
failures=0
check() { # target, then the lines its output must hold; a line "!x" must not be there
  local name=$1 out line
  shift
  if ! out=$(env -u LSAN_OPTIONS -u ASAN_OPTIONS PATH="$tree/bin:$PATH" bash "$tree/scripts/fuzz.sh" "$name" 5 2>&1); then
    echo "FAIL $name: the script ended with an error: $out"
    failures=$((failures + 1))
    return
  fi
  for line in "$@"; do
    if [[ $line == '!'* ]]; then
      if grep -qxF -- "${line#!}" <<<"$out"; then
        echo "FAIL $name: has '${line#!}'"
        failures=$((failures + 1))
      fi
    elif ! grep -qxF -- "$line" <<<"$out"; then
      echo "FAIL $name: no '$line' in:"
      echo "$out"
      failures=$((failures + 1))
    fi
  done
}

for _ in 1 2 3; do
  # Qt's JSON parser: suppressions and whole stacks, its seeds after its corpus. Every folder is
  # named in full, so a harness that works in a folder of its own still writes its findings.
  check SarvikBLL_fuzz_block_file "$supp" "ASAN_OPTIONS=fast_unwind_on_malloc=0" "arg -max_total_time=5" \
    "arg -artifact_prefix=$tree/corpus/SarvikBLL_fuzz_block_file-" "arg $tree/corpus/SarvikBLL_fuzz_block_file" \
    "arg $tree/terminal/bll/fuzz/seeds/block_file"
  # Qt without the JSON parser: suppressions, fast stacks.
  check SarvikBLL_fuzz_config_ini "$supp" "ASAN_OPTIONS=" "arg $tree/terminal/bll/fuzz/seeds/config_ini"
  check QV_Common_fuzz_xmlconfig "LSAN_OPTIONS=" "ASAN_OPTIONS=" "arg $tree/Base/Common/fuzz/seeds/xmlconfig"
  # ldd's failure is an answer too: no Qt, and the run goes on (a target without seeds gets
  # its corpus alone).
  check QV_Common_fuzz_notdynamic "LSAN_OPTIONS=" "ASAN_OPTIONS=" "arg $tree/corpus/QV_Common_fuzz_notdynamic" \
    "!arg $tree/-"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed checks"
  exit 1
fi
echo "fuzz.sh gave each target what it needs"
