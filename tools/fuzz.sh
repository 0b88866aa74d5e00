#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/<area>/, executables named fuzz_*) with clang and runs each
# for a short, bounded time on its seed corpus: the files of fuzz/<area>/corpus/ and the files
# matched by the globs in fuzz/<area>/seeds.txt (paths from the repository root), with the
# fuzzer options of fuzz/<area>/options.txt (one a line) when there is one. Exits non-zero when a
# target finds a crash; the input that crashed is kept under fuzz-out/<area>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang not found, fuzz targets skipped"
  exit 0
fi
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLOX_FUZZ=ON -DPLOX_TESTS=OFF -DPLOX_BENCH=OFF -DPLOX_SANITIZE=OFF -DPLOX_WERROR=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
mapfile -t targets < <(cmake --build build/fuzz --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets"
  exit 0
fi
# Keep going past a target that does not build, so the others still run; the run fails anyway.
build_failed=0
if ! cmake --build build/fuzz --target "${targets[@]}" -- -k 0; then
  build_failed=1
  echo "fuzz: some fuzz targets did not build (see above)"
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for bin in build/fuzz/fuzz/*/fuzz_*; do
  [ -x "$bin" ] && [ -f "$bin" ] || continue
  area=$(basename "$(dirname "$bin")")
  corpus="build/fuzz/corpus/$area"
  mkdir -p "$corpus" "fuzz-out/$area"
  if [ -d "fuzz/$area/corpus" ]; then cp -n fuzz/"$area"/corpus/* "$corpus"/ 2>/dev/null || true; fi
  if [ -f "fuzz/$area/seeds.txt" ]; then
    while read -r pattern; do
      [ -z "$pattern" ] && continue
      for f in $pattern; do [ -f "$f" ] && cp -n "$f" "$corpus/seed-$(basename "$f")" || true; done
    done < "fuzz/$area/seeds.txt"
  fi
  options=()
  if [ -f "fuzz/$area/options.txt" ]; then mapfile -t options < <(grep -v '^[[:space:]]*$' "fuzz/$area/options.txt"); fi
  echo "fuzz: $(basename "$bin") for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="fuzz-out/$area/" "${options[@]}" "$corpus" >"fuzz-out/$area/log.txt" 2>&1; then
    echo "fuzz: $(basename "$bin") FAILED (see fuzz-out/$area/log.txt)"
    tail -n 40 "fuzz-out/$area/log.txt"
    failed+=("$(basename "$bin")")
  else
    grep -E "^stat::number_of_executed_units" "fuzz-out/$area/log.txt" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in: ${failed[*]}"
  exit 1
fi
if [ "$build_failed" -ne 0 ]; then
  echo "fuzz: the targets that built ran clean, but not every target built"
  exit 1
fi
echo "fuzz: all targets ran clean"
