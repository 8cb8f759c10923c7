#!/usr/bin/env bash
# The main job: builds everything in Release (build/release: the libraries, the derive's archive
# and its command torv-derive, the test programs, the benchmarks), then runs the derive on the
# example that ships with the project, examples/json, and prints the parser it generates.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
cmake --build build/release
echo "built everything in build/release (torv-derive in build/release/torv_derive, benchmarks in build/release/bench)"
echo
echo "The parser that the derive generates for examples/json/src/parser.rs and its grammar json.torv:"
echo
CARGO_MANIFEST_DIR="$PWD/examples/json" build/release/torv_derive/torv-derive examples/json/src/parser.rs
