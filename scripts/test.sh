#!/usr/bin/env bash
# Builds and runs every test: once with g++ (warnings as errors), once with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, where each fuzz target also runs briefly; then
# the Rust crates' tests and clippy (Cargo builds in build/cargo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# rustup's cargo, where the shell's PATH does not name it.
[ -d "$HOME/.cargo/bin" ] && export PATH="$PATH:$HOME/.cargo/bin"
export CARGO_TARGET_DIR="$PWD/build/cargo"

cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DTORV_WERROR=ON
cmake --build build/gcc -j "$jobs"
ctest --test-dir build/gcc -j "$jobs" --output-on-failure

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTORV_WERROR=ON -DTORV_SANITIZE=ON -DTORV_FUZZ=ON
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize -j "$jobs" --output-on-failure

(cd rust && cargo test --offline --workspace && cargo clippy --offline --workspace --all-targets -- -D warnings)
