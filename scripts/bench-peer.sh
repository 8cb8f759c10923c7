#!/usr/bin/env bash
# Side by side with PEGTL: installs what the benchmark needs from Debian's packages, builds it in
# Release (build/peer, with TORV_PEER_BENCH on) and the Rust crate's JSON benchmark (Cargo's
# bench profile, in build/cargo), checks and runs both, and prints one table of bytes per second
# for each workload and contestant, with the ratios, all from this one run.
#
# The run is ROUNDS rounds (default 5); each runs the two programs once, in random order, both
# pinned to CPU BENCH_CPU (default 5), each contestant once on each input; the table gives the
# medians of the rounds, and the load averages of the machine before each round are printed
# under it. Extra arguments go to the C++ benchmark program (e.g. --grammar-mib=8 --json-mib=8,
# or --benchmark_filter=json); --json-mib=N goes to the crate's as well.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-5}
cpu=${BENCH_CPU:-5}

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
cmake --build build/peer --target peer_bench -j 8 >&2

[ -d "$HOME/.cargo/bin" ] && export PATH="$PATH:$HOME/.cargo/bin"
export CARGO_TARGET_DIR="$PWD/build/cargo"
crate_bench=$(cd rust && cargo bench --offline --no-run --bench json --message-format=json 2>/dev/null |
  python3 -c 'import json, sys
for line in sys.stdin:
    message = json.loads(line)
    if message.get("reason") == "compiler-artifact" and message.get("executable"): print(message["executable"])')
crate_args=()
for arg in "$@"; do
  case "$arg" in --json-mib=*) crate_args+=("$arg") ;; esac
done

out=build/peer/rounds
rm -rf "$out"
mkdir -p "$out"
for round in $(seq "$rounds"); do
  echo "round $round: load $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/load" >&2
  for program in $(printf 'cpp\nrust\n' | shuf); do
    if [ "$program" = cpp ]; then
      taskset -c "$cpu" build/peer/bench/peer/peer_bench "${json_args[@]}" --benchmark_enable_random_interleaving=true \
        --benchmark_out="$out/cpp-$round.json" --benchmark_out_format=json "$@" 2>"$out/cpp-$round.err" >&2
    else
      taskset -c "$cpu" "$crate_bench" "${json_args[@]}" "${crate_args[@]}" --repetitions=1 \
        >"$out/rust-$round.md" 2>"$out/rust-$round.err"
    fi
    cat "$out/$program-$round.err" >&2
  done
  # Each program has counted the pairs of every JSON input before timing it: they must agree.
  if ! diff <(grep -o '^checked json/[^,]*, [0-9]* nodes in [0-9]* kinds' "$out/cpp-$round.err") \
      <(grep -o '^checked json/[^,]*, [0-9]* nodes in [0-9]* kinds' "$out/rust-$round.err") >&2; then
    echo "the crate's pairs differ from the C++ runtime's" >&2
    exit 1
  fi
done

python3 - "$out" <<'EOF'
import glob, json, os, statistics, sys

out = sys.argv[1]
mib = 1024 * 1024
# Bytes per second of each (workload, input, contestant) in each round.
rounds = {}
context = {}
for path in glob.glob(os.path.join(out, "cpp-*.json")):
    number = int(path.rsplit("-", 1)[1].split(".")[0])
    with open(path) as f:
        report = json.load(f)
    context = report["context"]
    for b in report["benchmarks"]:
        if not b.get("error_occurred"):
            workload, input_name, contestant = b["run_name"].split("/")
            rounds.setdefault((workload, input_name, contestant), {})[number] = b["bytes_per_second"]
for path in glob.glob(os.path.join(out, "rust-*.md")):
    number = int(path.rsplit("-", 1)[1].split(".")[0])
    with open(path) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) == 5 and cells[1].isdigit():
                rounds.setdefault(("json", cells[0], "rust"), {})[number] = float(cells[2]) * mib
speed = {key: statistics.median(values.values()) for key, values in rounds.items()}
counts = {len(values) for values in rounds.values()}


# The ratio of two contestants: the median of its rounds, and its lowest and highest.
def ratio(workload, input_name, a, b):
    first, second = rounds.get((workload, input_name, a), {}), rounds.get((workload, input_name, b), {})
    each = sorted(first[n] / second[n] for n in first if n in second)
    if not each:
        return "-"
    return f"{statistics.median(each):.2f} ({each[0]:.2f}-{each[-1]:.2f})"


columns = [("torv", "C++ runtime"), ("torv_plain", "C++, plain"), ("rust", "Rust crate"),
           ("pegtl_recognizer", "PEGTL recognizer"), ("pegtl_flat_tokens", "PEGTL flat tokens")]
short = {"torv": "C++", "torv_plain": "C++ plain", "rust": "crate", "pegtl_recognizer": "recognizer",
         "pegtl_flat_tokens": "flat tokens"}
ratios = [("torv", "pegtl_recognizer"), ("torv_plain", "pegtl_recognizer"), ("torv", "pegtl_flat_tokens"),
          ("rust", "torv"), ("rust", "pegtl_recognizer"), ("rust", "pegtl_flat_tokens")]
rows = sorted({(w, i) for (w, i, _) in speed}, key=lambda k: (k[0] != "grammar", k[1] == "generated", k[1]))
header = ["workload", "input"] + [label + " MiB/s" for _, label in columns]
header += [f"{short[a]} / {short[b]}" for a, b in ratios]
print("| " + " | ".join(header) + " |")
print("|" + "|".join("---" for _ in header) + "|")
for workload, input_name in rows:
    s = {c: speed.get((workload, input_name, c)) for c, _ in columns}
    cells = [workload, input_name] + [f"{s[c] / mib:.1f}" if s[c] else "-" for c, _ in columns]
    cells += [ratio(workload, input_name, a, b) for a, b in ratios]
    print("| " + " | ".join(cells) + " |")
print()
print(f"{context.get('date', '')}, {context.get('host_name', '')}, {context.get('num_cpus', '')} CPUs at "
      f"{context.get('mhz_per_cpu', '')} MHz; MiB/s: medians of {'/'.join(str(c) for c in sorted(counts))} rounds; "
      "ratios: the median of the rounds' ratios (lowest-highest); above 1 the first named is faster")
with open(os.path.join(out, "load")) as f:
    print("load averages (1, 5, 15 min) before each round: " +
          "; ".join(line.split(": load ")[1].strip() for line in f))
EOF
