//! Builds small crates that derive parsers with the project's `torv` and `torv_derive`, and
//! reads what the compiler prints: the failure of a derive, as a user sees it.
//!
//! Each crate is written to a folder of its own below a root folder that the caller names, and
//! all of them share one target folder there, so that the two dependencies build once.

use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};

/// A crate that depends on `torv` and `torv_derive` by path.
pub struct Crate {
    dir: PathBuf,
    target_dir: PathBuf,
}

impl Crate {
    /// Writes the crate `name` below `root`, afresh, with `lib` as its src/lib.rs.
    ///
    /// # Panics
    ///
    /// When the folder cannot be written.
    pub fn new(root: &Path, name: &str, lib: &str) -> Crate {
        let rust_dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("../..");
        let rust_dir = rust_dir.canonicalize().expect("the workspace folder exists");
        let dir = root.join(name);
        if dir.exists() {
            fs::remove_dir_all(&dir).expect("the crate's old folder can be removed");
        }
        let manifest = format!(
            "[package]\nname = \"{name}\"\nversion = \"0.0.0\"\nedition = \"2021\"\n\n[dependencies]\n\
             torv = {{ path = {:?} }}\ntorv_derive = {{ path = {:?} }}\n\n[workspace]\n",
            rust_dir.join("torv"),
            rust_dir.join("torv_derive")
        );
        let made = Crate { dir, target_dir: root.join("target") };
        made.write("Cargo.toml", manifest.as_bytes());
        made.write("src/lib.rs", lib.as_bytes());
        made
    }

    /// Writes `contents` to `path` in the crate's folder, making the folders it needs.
    ///
    /// # Panics
    ///
    /// When the file cannot be written.
    pub fn write(&self, path: &str, contents: &[u8]) -> &Crate {
        let path = self.dir.join(path);
        fs::create_dir_all(path.parent().expect("a file in a folder")).expect("the folder can be made");
        fs::write(&path, contents).unwrap_or_else(|error| panic!("cannot write {}: {error}", path.display()));
        self
    }

    /// The crate's folder.
    pub fn dir(&self) -> &Path {
        &self.dir
    }

    /// The shared target folder.
    pub fn target_dir(&self) -> &Path {
        &self.target_dir
    }

    /// Runs `cargo SUBCOMMAND --offline` in the crate's folder, without colours.
    ///
    /// # Panics
    ///
    /// When cargo cannot be run.
    pub fn cargo(&self, subcommand: &str) -> Output {
        let cargo = std::env::var_os("CARGO").unwrap_or_else(|| "cargo".into());
        Command::new(cargo)
            .arg(subcommand)
            .arg("--offline")
            .arg("--target-dir")
            .arg(&self.target_dir)
            .current_dir(&self.dir)
            .env("CARGO_TERM_COLOR", "never")
            .output()
            .expect("cargo runs")
    }
}

/// A derive that failed, as the compiler reports it.
#[derive(Debug, PartialEq, Eq)]
pub struct DerivePanic {
    /// Where the report points: the file, its 1-based line and column.
    pub location: String,
    /// The panic's message, its lines joined by line feeds.
    pub message: String,
}

/// The derive failures that the compiler's `stderr` reports, in order: each is an
/// "error: proc-macro derive panicked" with its location, and a "= help: message: " note whose
/// further lines stand indented below its first one.
pub fn derive_panics(stderr: &str) -> Vec<DerivePanic> {
    let lines: Vec<&str> = stderr.lines().collect();
    let mut panics = Vec::new();
    for (at, line) in lines.iter().enumerate() {
        if *line != "error: proc-macro derive panicked" {
            continue;
        }
        let location = lines.get(at + 1).and_then(|line| line.trim_start().strip_prefix("--> ")).unwrap_or("");
        let note = lines[at..].iter().position(|line| line.contains("= help: message: ")).map(|found| at + found);
        let message = note.map_or_else(String::new, |note| {
            let indent = lines[note].find("message: ").expect("the note's text");
            let margin = " ".repeat(indent);
            let mut message = vec![&lines[note][indent + "message: ".len()..]];
            message.extend(lines[note + 1..].iter().map_while(|line| line.strip_prefix(margin.as_str())));
            message.join("\n")
        });
        panics.push(DerivePanic { location: location.to_owned(), message });
    }
    panics
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn reads_a_message_of_several_lines_below_its_note() {
        let stderr = "   Compiling c v0.0.0\nerror: proc-macro derive panicked\n  --> src/lib.rs:17:14\n   |\n\
                      17 |     #[derive(Parser)]\n   |              ^^^^^^\n   |\n   = help: message: grammar error\n\
                      \x20          \n\x20           --> 2:1\n\x20          2 | a\n\nerror: could not compile `c`\n";
        let expected = DerivePanic {
            location: "src/lib.rs:17:14".to_owned(),
            message: "grammar error\n\n --> 2:1\n2 | a".to_owned(),
        };
        assert_eq!(derive_panics(stderr), [expected]);
        assert!(derive_panics("error[E0425]: cannot find value `x`").is_empty());
    }
}
