#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build needs and the machine lacks.
set -euo pipefail

# unicode-data: the identifier tables of the Rust lexer are generated from it at build time.
# librust-*-dev: real Rust sources that the lexer and printer tests and benchmarks read as input.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          unicode-data librust-syn-dev librust-regex-syntax-dev librust-serde-json-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
