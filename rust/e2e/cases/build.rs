//! Turns the fenced blocks of the user documentation (docs/*.md) into a table that the tests
//! read, and every grammar in a `torv` block into a derived parser.
//!
//! The generated file holds one module per `torv` block, `grammar_N`, whose item `P` derives its
//! parser from the block's text inline, and the table `BLOCKS` of every block of every page, in
//! page order, each `torv` block with the function that parses with its parser.

use std::env;
use std::fmt::Write as _;
use std::fs;
use std::path::PathBuf;

const DOCS_DIR: &str = "../../../docs";

/// A block between a line "```TAG" and the next line "```".
struct Block {
    tag: String,
    /// The 1-based number of its first line of text.
    line: usize,
    /// Its lines, joined by line feeds.
    text: String,
}

fn main() {
    let manifest_dir = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    let docs = manifest_dir.join(DOCS_DIR);
    println!("cargo:rerun-if-changed={}", docs.display());
    println!("cargo:rerun-if-changed=build.rs");

    let mut pages: Vec<PathBuf> = fs::read_dir(&docs)
        .unwrap_or_else(|error| panic!("cannot read {}: {error}", docs.display()))
        .map(|entry| entry.expect("a readable folder entry").path())
        .filter(|path| path.extension().is_some_and(|extension| extension == "md"))
        .collect();
    pages.sort();

    let mut modules = String::new();
    let mut table =
        String::from("/// Every fenced block of docs/*.md, in page order.\npub static BLOCKS: &[Block] = &[\n");
    let mut grammars = 0;
    for path in pages {
        let text = fs::read_to_string(&path).unwrap_or_else(|error| panic!("cannot read {}: {error}", path.display()));
        let page = path.file_name().and_then(|name| name.to_str()).expect("a page name in UTF-8");
        for block in fenced_blocks(&text) {
            let parser = if block.tag == "torv" {
                write_parser(&mut modules, grammars, &block.text);
                grammars += 1;
                format!("Some(grammar_{}::parse)", grammars - 1)
            } else {
                "None".to_owned()
            };
            writeln!(
                table,
                "    Block {{ page: {page:?}, line: {}, tag: {:?}, text: {:?}, parser: {parser} }},",
                block.line, block.tag, block.text
            )
            .unwrap();
        }
    }
    table.push_str("];\n");

    let out = PathBuf::from(env::var_os("OUT_DIR").expect("cargo sets OUT_DIR")).join("doc_blocks.rs");
    fs::write(out, modules + &table).expect("the build folder is writable");
}

fn fenced_blocks(page: &str) -> Vec<Block> {
    let mut blocks = Vec::new();
    let mut open: Option<Block> = None;
    for (index, line) in page.lines().enumerate() {
        match open.as_mut() {
            None => {
                if let Some(tag) = line.strip_prefix("```") {
                    open = Some(Block { tag: tag.to_owned(), line: index + 2, text: String::new() });
                }
            }
            Some(_) if line == "```" => blocks.extend(open.take()),
            Some(block) => {
                if index + 1 > block.line {
                    block.text.push('\n');
                }
                block.text.push_str(line);
            }
        }
    }
    assert!(open.is_none(), "a fence in docs/ is never closed");
    blocks
}

/// The module of the parser of `grammar`, with the grammar as a raw string literal.
fn write_parser(out: &mut String, index: usize, grammar: &str) {
    let hashes = "#".repeat(longest_hash_run(grammar) + 1);
    writeln!(
        out,
        "/// The parser of the grammar of `torv` block {index}.\n\
         pub mod grammar_{index} {{\n\
         \x20   /// The parser.\n\
         \x20   #[derive(torv_derive::Parser)]\n\
         \x20   #[grammar_inline = r{hashes}\"{grammar}\"{hashes}]\n\
         \x20   pub struct P;\n\n\
         \x20   /// Parses `input` from the rule named `rule`, as [`crate::docs::outcome`] shows it.\n\
         \x20   pub fn parse(rule: &str, input: &str, renames: &[(&str, &str)]) -> Result<String, String> {{\n\
         \x20       crate::docs::outcome::<P, Rule>(Rule::all_rules(), rule, input, renames)\n\
         \x20   }}\n\
         }}\n"
    )
    .unwrap();
}

/// The longest run of `#` that follows a double quote in `text`.
fn longest_hash_run(text: &str) -> usize {
    text.split('"').skip(1).map(|after| after.len() - after.trim_start_matches('#').len()).max().unwrap_or(0)
}
