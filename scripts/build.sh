#!/usr/bin/env bash
# The main job: builds the libraries, their tests and the benchmark programs in Release.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
cmake --build build/release
echo "built everything in build/release (libraries, test programs, benchmarks in build/release/bench)"
