#!/usr/bin/env bash
# Installs what is needed, builds inkbounce and runs every test.
#   scripts/test.sh            release build, the whole suite
#   scripts/test.sh --asan     the same suite under the address and undefined-behaviour sanitizers
#   scripts/test.sh --fuzz S   builds the fuzz targets with clang and runs each for S seconds
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
jobs=$(nproc)

case "${1:-}" in
  --asan)
    export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
    cmake --preset asan -DINK_WERROR=ON
    cmake --build --preset asan -j "$jobs"
    ctest --preset asan -j "$jobs"
    ;;
  --fuzz)
    seconds="${2:-20}"
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DINK_FUZZ=ON -DINK_TESTS=OFF -DINK_BENCH=OFF
    cmake --build build/fuzz -j "$jobs"
    for target in build/fuzz/fuzz/fuzz_*; do
      [ -x "$target" ] || continue
      name=$(basename "$target")
      corpus="build/fuzz/corpus/$name"
      mkdir -p "$corpus"
      cp -n fuzz/seeds/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true
      echo "== $name for ${seconds}s"
      "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus"
    done
    ;;
  "")
    cmake --preset release -DINK_WERROR=ON
    cmake --build --preset release -j "$jobs"
    ctest --preset release -j "$jobs"
    ;;
  *)
    echo "usage: scripts/test.sh [--asan | --fuzz SECONDS]" >&2
    exit 2
    ;;
esac
