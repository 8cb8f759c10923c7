#!/usr/bin/env bash
# Builds and runs every test: once with g++ (warnings as errors), once with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, where each fuzz target also runs briefly; then
# the Rust crates' tests and clippy (Cargo builds in build/cargo), and clippy on the example crate
# examples/json (in build/examples). Each test program prints its own summary and every failure
# in full; ctest adds a line per program and the total.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# rustup's cargo, where the shell's PATH does not name it.
[ -d "$HOME/.cargo/bin" ] && export PATH="$PATH:$HOME/.cargo/bin"
export CARGO_TARGET_DIR="$PWD/build/cargo"

# ctest's verbose output without its bookkeeping: what each program prints, and the results.
run_tests() {
  ctest --test-dir "$1" -j "$jobs" --verbose | grep -Ev \
    -e '^(UpdateCTestConfiguration|Internal ctest changing|Constructing a list|Done constructing)' \
    -e '^(Updating test list|Added [0-9]+ tests to meet|Checking test dependency graph)' \
    -e '^test [0-9]+$' -e '^ +Start +[0-9]+: ' -e '^$' \
    -e '^[0-9]+: (Test command|Working Directory|Test timeout computed|Running main\(\) from)'
}

cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DTORV_WERROR=ON
cmake --build build/gcc -j "$jobs"
run_tests build/gcc

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DTORV_WERROR=ON -DTORV_SANITIZE=ON -DTORV_FUZZ=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build/sanitize

# The derive macro links the archive that the g++ build has just made.
export TORV_DERIVE_LIB_DIR="$PWD/build/gcc/torv_derive"
(cd rust && cargo test --offline --workspace --quiet &&
  cargo clippy --offline --workspace --all-targets --quiet -- -D warnings)
(cd examples/json && cargo clippy --offline --all-targets --quiet -- -D warnings)
