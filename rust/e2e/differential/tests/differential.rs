//! The derived parser against the C++ grammar-language parser `TorvParser`. The C++ program
//! `torv_differential` (tests/differential in the project, found through the environment
//! variable `TORV_DIFFERENTIAL`) writes the corpus and its outcome of every text; the derived
//! parser's outcome of each text must be the same, byte for byte. The random grammars of the
//! crate torv_e2e_random are added to the corpus.

use std::ffi::OsStr;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::{Mutex, OnceLock};
use std::thread;

use e2e_differential::{every_rule, write_outcome, Rule};
use torv_e2e_random::GRAMMARS;

/// The corpus folder of the random grammars, parsed from grammar_rules.
const RANDOM_FOLDER: &str = "random";

/// The generated parser recurses once per level of nesting and per escape in a string, and
/// the corpus nests as deep as the C++ parser takes, so texts are parsed on threads with this
/// much stack.
const STACK_SIZE: usize = 1 << 30;

/// The folder that holds the corpus (`in`) and the C++ outcomes (`cpp`), written once.
fn corpus() -> &'static Path {
    static DIR: OnceLock<PathBuf> = OnceLock::new();
    DIR.get_or_init(|| {
        let program = std::env::var_os("TORV_DIFFERENTIAL").unwrap_or_else(|| {
            panic!(
                "TORV_DIFFERENTIAL must name the C++ program torv_differential (scripts/test.sh sets it to \
                 build/gcc/tests/differential/torv_differential)"
            )
        });
        let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("differential");
        if dir.exists() {
            fs::remove_dir_all(&dir).unwrap();
        }
        let run = |args: &[&OsStr]| {
            let status = Command::new(&program).args(args).status().unwrap_or_else(|error| {
                panic!("cannot run {}: {error}", Path::new(&program).display())
            });
            assert!(status.success(), "torv_differential {} failed: {status}", args[0].to_string_lossy());
        };
        let (input, cpp) = (dir.join("in"), dir.join("cpp"));
        run(&["corpus".as_ref(), input.as_os_str()]);
        // The random grammars of the crate torv_e2e_random join the corpus.
        let random = input.join(RANDOM_FOLDER);
        fs::create_dir_all(&random).unwrap();
        for grammar in GRAMMARS {
            fs::write(random.join(grammar.name), grammar.grammar).unwrap();
        }
        run(&["outcomes".as_ref(), input.as_os_str(), cpp.as_os_str()]);
        dir
    })
}

/// The files of the corpus folder `folder`, in name order.
fn inputs(folder: &str) -> Vec<PathBuf> {
    let mut files: Vec<PathBuf> =
        fs::read_dir(corpus().join("in").join(folder)).unwrap().map(|entry| entry.unwrap().path()).collect();
    files.sort();
    assert!(!files.is_empty(), "the corpus folder {folder} is empty");
    files
}

/// The derived parser's outcome of each file, from each of `rules`, and the C++ one, for the
/// files that `check` finds fault with: the fault. The files are shared among threads.
fn faults(folder: &str, rules: &[Rule], check: impl Fn(&str, &str) -> Option<String> + Sync) -> Vec<String> {
    let files = inputs(folder);
    let next = AtomicUsize::new(0);
    let faults = Mutex::new(Vec::new());
    let workers = thread::available_parallelism().map_or(4, |count| count.get().min(8));
    thread::scope(|scope| {
        for _ in 0..workers {
            let work = || {
                while let Some(file) = files.get(next.fetch_add(1, Ordering::Relaxed)) {
                    let text = fs::read_to_string(file).unwrap();
                    let mut rust = String::new();
                    for &rule in rules {
                        write_outcome(&mut rust, rule, &text);
                    }
                    let name = file.file_name().unwrap();
                    let cpp = fs::read_to_string(corpus().join("cpp").join(folder).join(name)).unwrap();
                    if let Some(fault) = check(&cpp, &rust) {
                        let rust_file = corpus().join("rust").join(folder).join(name);
                        fs::create_dir_all(rust_file.parent().unwrap()).unwrap();
                        fs::write(&rust_file, &rust).unwrap();
                        faults.lock().unwrap().push(format!("{}: {fault} (Rust outcome in {})", file.display(), rust_file.display()));
                    }
                }
            };
            thread::Builder::new().stack_size(STACK_SIZE).spawn_scoped(scope, work).unwrap();
        }
    });
    let mut faults = faults.into_inner().unwrap();
    faults.sort();
    faults
}

/// Where two outcomes first differ, or nothing when they are the same.
fn difference(cpp: &str, rust: &str) -> Option<String> {
    if cpp == rust {
        return None;
    }
    let (cpp_lines, rust_lines): (Vec<&str>, Vec<&str>) = (cpp.lines().collect(), rust.lines().collect());
    let line = cpp_lines.iter().zip(&rust_lines).take_while(|(a, b)| a == b).count();
    let shown = |lines: &[&str]| lines.get(line).map_or("(nothing)".to_owned(), |text| text.chars().take(300).collect());
    Some(format!("line {} differs:\n  C++:  {}\n  Rust: {}", line + 1, shown(&cpp_lines), shown(&rust_lines)))
}

fn assert_none(faults: Vec<String>) {
    assert!(faults.is_empty(), "{} of the corpus fail:\n{}", faults.len(), faults[..faults.len().min(20)].join("\n"));
}

#[test]
fn the_derived_parser_gives_the_pairs_and_errors_of_the_cpp_parser() {
    assert_none(faults("grammar_rules", &[Rule::grammar_rules], difference));
    assert_none(faults(RANDOM_FOLDER, &[Rule::grammar_rules], difference));
    let rules: Vec<Rule> = every_rule().collect();
    assert_none(faults("every_rule", &rules, difference));
}

#[test]
fn beyond_the_nesting_limits_the_cpp_parser_refuses_and_the_derived_parser_reads_on() {
    assert_none(faults("beyond_limits", &[Rule::grammar_rules], |cpp, rust| {
        let refused = ["expressions", "block comments"]
            .iter()
            .any(|what| cpp.contains(&format!("message: {what} nested deeper than 256 levels\n")));
        let read = rust.starts_with("== grammar_rules\npairs\n");
        (!refused || !read).then(|| format!("C++ refused: {refused}, Rust read it: {read}"))
    }));
}
