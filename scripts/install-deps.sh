#!/usr/bin/env bash
# The one list of Debian packages the build, the tests and the programs need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # framework common library
  liblog4cxx-dev libpugixml-dev zlib1g-dev liblzma-dev liblzo2-dev
  libboost-dev libboost-system-dev libboost-thread-dev libboost-filesystem-dev
  libboost-date-time-dev
  # RPC payloads
  libbson-dev
  # quote-server messages
  libprotobuf-dev protobuf-compiler
  # terminal core: HTTP(S) and TLS
  libcurl4-openssl-dev libssl-dev
  # local databases of the terminal and the simulated exchanges
  libsqlite3-dev libqt5sql5-sqlite
  # the host program's console: line editing and history
  libedit-dev
  # settlement adapter: ODBC driver manager, its configuration tool, and the SQLite driver the
  # tests and the example data source use
  unixodbc-dev odbcinst libsqliteodbc sqlite3
  # terminal widgets
  qtbase5-dev qtbase5-dev-tools
  fonts-dejavu-core  # text painted by the chart widget tests
  # widget library: SVG images of the skins, the CJK font for "Microsoft YaHei", and a real
  # X server for the one frameless move and resize test
  libqt5svg5-dev fonts-wqy-microhei xvfb xauth
  # FIX 4.2 trade adapter and its loopback gateway
  libquickfix-dev
  # terminal fill sound: Qt Multimedia, its GStreamer media service, and the GStreamer plugins
  # that decode and play the sound file
  qtmultimedia5-dev libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # Excel export of the trading tables, and the reader the export tests check the files with
  libxlsxwriter-dev python3-openpyxl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
