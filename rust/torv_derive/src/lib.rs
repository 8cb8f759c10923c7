//! `#[derive(Parser)]`: a parser for a torv grammar, generated while the crate compiles.
//!
//! The derive reads the grammar that the item's attributes name, checks it and emits, beside
//! the item, the enumeration `Rule` of the grammar's rules and an implementation of
//! `torv::Parser<Rule>` for the item, whose `parse` runs on the runtime crate `torv`. The item
//! stands in a module (not in a function's body, where the generated code cannot reach
//! `Rule`), and a module holds one derived parser:
//!
//! ```
//! use torv::Parser;
//! use torv_derive::Parser;
//!
//! #[derive(Parser)]
//! #[grammar_inline = r#"
//! WHITESPACE = _{ " " }
//! list       = { SOI ~ number ~ ("," ~ number)* ~ EOI }
//! number     = @{ ASCII_DIGIT+ }
//! "#]
//! struct ListParser;
//!
//! fn main() {
//!     let list = ListParser::parse(Rule::list, "1, 22").unwrap().next().unwrap();
//!     assert_eq!(list.to_string(), "list(0, 5, [number(0, 1), number(3, 5), EOI(5, 5)])");
//! }
//! ```
//!
//! `#[grammar = "PATH"]` reads a file: PATH below the crate's folder, or below its `src/`.
//! `#[grammar_inline = "..."]` holds the grammar itself. An item may have any number of both,
//! whose texts are joined in their order. A faulty grammar, attribute or file fails the build at
//! the derive with the derive's message, such as the located report of every fault of the
//! grammar. The grammar language and the generated code are described in the project's
//! docs/grammar.md and docs/derive.md.

use std::ffi::{c_char, c_int};

use proc_macro::TokenStream;

/// The outcome of one derive, as the C++ derive hands it back.
#[repr(C)]
struct Output {
    failed: c_int,
    text: *mut c_char,
    length: usize,
}

extern "C" {
    fn torv_derive(item: *const c_char, item_length: usize, include_grammar: c_int) -> Output;
    fn torv_derive_free(output: *mut Output);
}

/// Derives `torv::Parser` for the item from the grammar that its `grammar` and
/// `grammar_inline` attributes name.
///
/// # Panics
///
/// When the derive fails, with exactly the derive's message, which the compiler reports as the
/// error at the derive.
#[proc_macro_derive(Parser, attributes(grammar, grammar_inline))]
pub fn derive_parser(input: TokenStream) -> TokenStream {
    let (failed, text) = derive(&input.to_string());
    if failed {
        panic!("{text}");
    }
    text.parse().unwrap_or_else(|error| panic!("the generated parser is not Rust source: {error}"))
}

/// Runs the C++ derive on the item's source text: whether it failed, and the generated source
/// or the failure message.
fn derive(item: &str) -> (bool, String) {
    // SAFETY: the item is passed as a pointer and length into a live string. The C++ side hands
    // back a text of `length` bytes that stays valid until `torv_derive_free`, which is called
    // once, after the text has been copied; it throws nothing across the call.
    unsafe {
        let mut output = torv_derive(item.as_ptr().cast(), item.len(), 1);
        let text = if output.text.is_null() {
            String::from("the derive ran out of memory")
        } else {
            let bytes = std::slice::from_raw_parts(output.text.cast::<u8>().cast_const(), output.length);
            String::from_utf8_lossy(bytes).into_owned()
        };
        let failed = output.failed != 0 || output.text.is_null();
        torv_derive_free(&mut output);
        (failed, text)
    }
}
