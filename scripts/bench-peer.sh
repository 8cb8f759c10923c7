#!/usr/bin/env bash
# Side by side with PEGTL: installs what the benchmark needs from Debian's packages, builds it in
# Release (build/peer, with TORV_PEER_BENCH on), checks and runs it, and prints one table of
# bytes per second for each workload and contestant, with the ratios, all from this one run.
# Extra arguments go to the benchmark program (e.g. --grammar-mib=8 --json-mib=8, or
# --benchmark_filter=json).
set -euo pipefail
cd "$(dirname "$0")/.."

# The JSON inputs: real documents shipped by Debian packages, found by package and file name.
json_packages=(iso-codes cmake-data)
json_files=(iso-codes:iso_639-3.json iso-codes:iso_3166-2.json cmake-data:presets/schema.json)

scripts/install-deps.sh >&2
missing=()
for package in tao-pegtl-dev python3 "${json_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
fi

json_args=()
for entry in "${json_files[@]}"; do
  package=${entry%%:*}
  name=${entry#*:}
  path=$(dpkg -L "$package" | grep -E "/${name}\$" | head -n 1 || true)
  if [ -z "$path" ] || [ ! -f "$path" ]; then
    echo "no file ${name} in package ${package}" >&2
    exit 1
  fi
  json_args+=("--json=${path}")
done

cmake -S . -B build/peer -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DTORV_PEER_BENCH=ON >&2
cmake --build build/peer --target peer_bench -j "$(nproc)" >&2

out=build/peer/peer_bench.json
build/peer/bench/peer/peer_bench "${json_args[@]}" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json "$@" >&2

python3 - "$out" <<'EOF'
import json, sys

with open(sys.argv[1]) as f:
    report = json.load(f)

# Median bytes per second of each "workload/input/contestant".
speed = {}
repetitions = {b.get("repetitions") for b in report["benchmarks"] if "repetitions" in b}
for b in report["benchmarks"]:
    if b.get("aggregate_name", "median") != "median" or b.get("error_occurred"):
        continue
    workload, input_name, contestant = b["run_name"].split("/")
    speed[(workload, input_name, contestant)] = b["bytes_per_second"]

contestants = ["torv", "pegtl_recognizer", "pegtl_parse_tree"]
rows = sorted({(w, i) for (w, i, _) in speed}, key=lambda k: (k[0] != "grammar", k[1] == "generated", k[1]))
mib = 1024 * 1024

header = ["workload", "input", "torv MiB/s", "PEGTL recognizer MiB/s", "PEGTL parse_tree MiB/s",
          "torv / recognizer", "torv / parse_tree"]
lines = []
for workload, input_name in rows:
    s = [speed.get((workload, input_name, c)) for c in contestants]
    cells = [workload, input_name] + [f"{v / mib:.1f}" if v else "-" for v in s]
    cells += [f"{s[0] / s[1]:.2f}" if s[0] and s[1] else "-", f"{s[0] / s[2]:.2f}" if s[0] and s[2] else "-"]
    lines.append(cells)

print("| " + " | ".join(header) + " |")
print("|" + "|".join("---" for _ in header) + "|")
for cells in lines:
    print("| " + " | ".join(cells) + " |")
ctx = report.get("context", {})
print()
print(f"{ctx.get('date', '')}, {ctx.get('host_name', '')}, {ctx.get('num_cpus', '')} CPUs at "
      f"{ctx.get('mhz_per_cpu', '')} MHz; ratios above 1 mean torv is faster; medians of "
      f"{'/'.join(str(r) for r in sorted(repetitions))} repetitions")
EOF
