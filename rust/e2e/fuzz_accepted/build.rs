//! Writes one module per grammar of `grammars/`: the item `P` deriving its parser from the
//! grammar file, and `parse_from_every_rule`, which parses a text from each of the grammar's
//! rules; then `PARSERS`, every grammar's file name with that function.

use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::PathBuf;

fn main() {
    println!("cargo:rerun-if-changed=grammars");
    let mut names: Vec<String> = fs::read_dir("grammars")
        .expect("the crate holds grammars/")
        .map(|entry| entry.expect("a readable entry of grammars/").file_name().into_string().expect("UTF-8 file names"))
        .filter(|name| name.ends_with(".torv"))
        .collect();
    names.sort();
    let mut code = String::new();
    for name in &names {
        let module = format!("g{}", name.trim_end_matches(".torv"));
        write!(
            code,
            "pub mod {module} {{\n\
             #[derive(::torv_derive::Parser)]\n\
             #[grammar = \"grammars/{name}\"]\n\
             pub struct P;\n\
             /// Parses `input` from each rule; how many parses succeed.\n\
             pub fn parse_from_every_rule(input: &str) -> usize {{\n\
             Rule::all_rules().iter().filter(|&&rule| <P as ::torv::Parser<Rule>>::parse(rule, input).is_ok()).count()\n\
             }}\n\
             }}\n"
        )
        .unwrap();
    }
    code.push_str("/// Parses a text from each rule of one parser; how many parses succeed.\n");
    code.push_str("pub type ParseFromEveryRule = fn(&str) -> usize;\n");
    code.push_str("/// Each grammar's file name and the parse from every rule of its parser.\n");
    code.push_str("pub const PARSERS: &[(&str, ParseFromEveryRule)] = &[\n");
    for name in &names {
        writeln!(code, "(\"{name}\", g{}::parse_from_every_rule),", name.trim_end_matches(".torv")).unwrap();
    }
    code.push_str("];\n");
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR")).join("parsers.rs");
    fs::write(out, code).expect("OUT_DIR is writable");
}
