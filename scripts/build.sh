#!/usr/bin/env bash
# The main job: builds everything in Release (build/release: the libraries, the derive's archive
# and its command torv-derive, the test programs, the benchmarks), then builds and runs the
# example that ships with the project, the crate examples/json: a JSON parser derived with
# #[derive(Parser)] from its grammar src/json.torv, which parses examples/json/sample.json and
# prints its pairs. Cargo builds it in build/examples.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# rustup's cargo, where the shell's PATH does not name it.
[ -d "$HOME/.cargo/bin" ] && export PATH="$PATH:$HOME/.cargo/bin"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc
cmake --build build/release
echo "built everything in build/release (torv-derive in build/release/torv_derive, benchmarks in build/release/bench)"
echo

# The derive macro links the archive that the build above has just made.
export TORV_DERIVE_LIB_DIR="$PWD/build/release/torv_derive"
echo "The example examples/json parses its sample.json:"
echo
(cd examples/json && cargo run --offline)
