#!/usr/bin/env bash
# Runs clang-tidy, in parallel, over the sources of src/ (and the headers of src/ they include)
# with the checks chosen in .clang-tidy, on the compile database of a build: build/test unless a
# build folder is given. Its bugprone and performance findings are errors (WarningsAsErrors in
# .clang-tidy): fix one, or mark a deliberate one with NOLINT(check) and the reason. Prints the
# findings only; exits non-zero when any is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/test}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure and build $build first" >&2
  exit 1
fi
log="$build/clang-tidy.log"
# run-clang-tidy takes the files as a pattern: the source folder's path, its special characters
# escaped.
src=$(printf '%s/src/' "$PWD" | sed 's/[][\.*^$+?(){}|]/\\&/g')
# The build's -Werror is the compiler's gate; here clang's own compiler warnings stay warnings
# (the checks' list leaves them out) and GCC's options that clang does not know pass quietly.
status=0
run-clang-tidy -p "$build" -j "${TIDY_JOBS:-$(nproc)}" -quiet -extra-arg=-Wno-error \
  -extra-arg=-Wno-unknown-warning-option "^$src" >"$log" 2>&1 || status=$?
# Without the command lines and the counts of the warnings the checks' list filtered out.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v -e '^clang-tidy' -e '^[0-9]* warnings\? generated\.$' || true
if [ "$status" -ne 0 ]; then
  echo "tidy: clang-tidy reported errors (above; whole log: $log)" >&2
  exit 1
fi
echo "tidy: no findings that are errors"
