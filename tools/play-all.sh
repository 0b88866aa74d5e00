#!/bin/sh
# Plays every level of the game headless on the real asset pack with a greedy aim and prints,
# per level, the shots fired, the destroyed percentage reached and the result. Exits 1 when a
# level does not reach 80%. Builds the Release tree build/rel first.
#   tools/play-all.sh [--level N] [--verbose]
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/rel -j "${JOBS:-4}" --target playall >/dev/null
exec build/rel/tools/playall/playall --assets assets "$@"
