//! The JSON rule set (tests/grammars/json.rs, in the generated form) over the inputs of the
//! side-by-side benchmark bench/peer: the JSON files given with `--json=PATH` and the same
//! generated document of `--json-mib=N` MiB (default 24, none with 0). Each input is parsed once untimed
//! (its pairs counted, as the peer benchmark prints them), then timed in `--repetitions=N`
//! rounds (default 5) of at least half a second each; the median round gives the bytes per
//! second. Memory is warm: every timed parse follows others of the same input in the process.
//! With `--parses=N` each input is parsed N times more after the check and nothing is timed: the
//! instructions of one parse under callgrind are then those of `torv::parser_state::state`
//! divided by N + 1.
//!
//! `cargo bench --offline --bench json -- --json=/usr/share/iso-codes/json/iso_639-3.json`

#[allow(clippy::redundant_static_lifetimes, dead_code)]
#[rustfmt::skip]
#[path = "../tests/grammars/json.rs"]
mod grammar;

use std::collections::BTreeMap;
use std::hint::black_box;
use std::time::{Duration, Instant};

use grammar::{JsonParser, Rule};
use torv::Parser;

/// splitmix64 from the seed of the peer benchmark, so that the document is the same.
struct Random {
    state: u64,
}

impl Random {
    fn next(&mut self) -> u64 {
        self.state = self.state.wrapping_add(0x9e37_79b9_7f4a_7c15);
        let mut z = self.state;
        z = (z ^ (z >> 30)).wrapping_mul(0xbf58_476d_1ce4_e5b9);
        z = (z ^ (z >> 27)).wrapping_mul(0x94d0_49bb_1331_11eb);
        z ^ (z >> 31)
    }

    /// A number in `0..bound`.
    fn below(&mut self, bound: u64) -> u64 {
        self.next() % bound
    }

    fn one_in(&mut self, n: u64) -> bool {
        self.below(n) == 0
    }

    fn pick<'a>(&mut self, items: &[&'a str]) -> &'a str {
        items[self.below(items.len() as u64) as usize]
    }
}

/// The writer of bench/peer/inputs.cpp, step for step: records with every kind of value,
/// escapes, non-ASCII text, compact and indented.
struct JsonWriter {
    out: String,
    random: Random,
}

impl JsonWriter {
    fn record(&mut self, id: u64, depth: usize, indented: bool) {
        let pad = if indented { format!("\n{}", " ".repeat(2 * depth + 4)) } else { " ".to_owned() };
        self.out += &format!("{{{pad}\"id\": {id},{pad}\"name\": ");
        self.string();
        self.out += &format!(",{pad}\"price\": ");
        self.number();
        self.out += &format!(",{pad}\"tags\": [");
        for i in (1..=self.random.below(5)).rev() {
            self.string();
            if i > 1 {
                self.out += ", ";
            }
        }
        self.out += &format!("],{pad}\"active\": ");
        self.out += if self.random.one_in(2) { "true" } else { "false" };
        self.out += &format!(",{pad}\"parent\": null,{pad}\"point\": {{\"x\":");
        self.number();
        self.out += ",\"y\":";
        self.number();
        self.out += ",\"z\":[";
        self.number();
        self.out += ",";
        self.number();
        self.out += &format!("]}},{pad}\"children\": [");
        if depth < 2 {
            for i in (1..=self.random.below(3)).rev() {
                self.out += &pad;
                self.record(id * 10 + i, depth + 1, indented);
                if i > 1 {
                    self.out += ",";
                }
            }
        }
        self.out += "]";
        if indented {
            self.out += "\n";
            self.out += &" ".repeat(2 * depth + 2);
        }
        self.out += "}";
    }

    fn string(&mut self) {
        const PIECES: [&str; 16] = [
            "widget", "Gadget", " ", "-", "é", "日本語", "😀", r"\n", r#"\""#, r"\\", r"\/", r"\t", r"\u00e9",
            r"\ud83d\ude00", r"\b\f\r", "Lorem ipsum dolor sit amet",
        ];
        self.out += "\"";
        for _ in 0..self.random.below(6) {
            let piece = self.random.pick(&PIECES);
            self.out += piece;
        }
        self.out += "\"";
    }

    fn number(&mut self) {
        const EXPONENTS: [&str; 6] = ["e10", "E-7", "e+3", "E2", "e-308", "E+0"];
        if self.random.one_in(4) {
            self.out += "-";
        }
        match self.random.below(5) {
            0 => self.out += "0",
            1 => self.out += &self.random.below(1_000_000_000).to_string(),
            2 => {
                let (whole, fraction) = (self.random.below(1000), self.random.below(100_000));
                self.out += &format!("{whole}.{fraction}");
            }
            3 => {
                let fraction = self.random.below(1000);
                let exponent = self.random.pick(&EXPONENTS);
                self.out += &format!("0.{fraction}{exponent}");
            }
            _ => {
                let digit = 1 + self.random.below(9);
                let exponent = self.random.pick(&EXPONENTS);
                self.out += &format!("{digit}{exponent}");
            }
        }
    }
}

/// A JSON document of at least `min_bytes`, the same as the peer benchmark's.
fn generate_json_document(min_bytes: usize) -> String {
    let mut writer = JsonWriter { out: String::with_capacity(min_bytes + 4096), random: Random { state: 0x5eed } };
    writer.out += "[\n  ";
    let mut id = 1;
    while writer.out.len() < min_bytes {
        if id > 1 {
            writer.out += ",\n  ";
        }
        writer.record(id, 0, id % 3 == 0);
        id += 1;
    }
    writer.out += "\n]\n";
    writer.out
}

fn main() {
    let mut inputs = Vec::new();
    let mut json_mib = 24;
    let mut repetitions = 5;
    let mut parses = None;
    for arg in std::env::args().skip(1) {
        if let Some(path) = arg.strip_prefix("--json=") {
            let text = std::fs::read_to_string(path).unwrap_or_else(|error| panic!("cannot read {path}: {error}"));
            let name = path.rsplit('/').next().unwrap_or(path).to_owned();
            inputs.push((name, text));
        } else if let Some(mib) = arg.strip_prefix("--json-mib=") {
            json_mib = mib.parse().expect("--json-mib takes a number of MiB");
        } else if let Some(count) = arg.strip_prefix("--repetitions=") {
            repetitions = count.parse().expect("--repetitions takes a number");
        } else if let Some(count) = arg.strip_prefix("--parses=") {
            parses = Some(count.parse::<usize>().expect("--parses takes a number"));
        } else if arg != "--bench" {
            panic!("unknown argument {arg}");
        }
    }
    if json_mib != 0 {
        inputs.push(("generated".to_owned(), generate_json_document(json_mib << 20)));
    }

    for (name, text) in &inputs {
        let pairs = JsonParser::parse(Rule::json, text).unwrap_or_else(|error| panic!("{name} is refused:\n{error}"));
        let mut kinds = BTreeMap::new();
        for pair in pairs.flatten() {
            *kinds.entry(pair.as_rule()).or_insert(0usize) += 1;
        }
        let nodes: usize = kinds.values().sum();
        eprintln!("checked json/{name}: {} bytes, {nodes} nodes in {} kinds", text.len(), kinds.len());
    }

    if let Some(parses) = parses {
        for (_, text) in &inputs {
            for _ in 0..parses {
                assert!(black_box(JsonParser::parse(Rule::json, black_box(text)).is_ok()));
            }
        }
        return;
    }

    println!("| input | bytes | MiB/s (median of {repetitions}) | min | max |");
    println!("|---|---|---|---|---|");
    for (name, text) in &inputs {
        let parse = || black_box(JsonParser::parse(Rule::json, black_box(text)).is_ok());
        parse();
        let mut speeds: Vec<f64> = (0..repetitions)
            .map(|_| {
                let start = Instant::now();
                let mut runs = 0u32;
                while runs == 0 || start.elapsed() < Duration::from_millis(500) {
                    assert!(parse());
                    runs += 1;
                }
                let seconds = start.elapsed().as_secs_f64();
                f64::from(runs) * text.len() as f64 / seconds / f64::from(1 << 20)
            })
            .collect();
        speeds.sort_by(f64::total_cmp);
        let median = speeds[speeds.len() / 2];
        println!("| {name} | {} | {median:.1} | {:.1} | {:.1} |", text.len(), speeds[0], speeds[speeds.len() - 1]);
    }
}
