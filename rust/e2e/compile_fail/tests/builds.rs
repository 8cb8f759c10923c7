//! Small crates that derive parsers, built with cargo as a user builds them: a derive that
//! fails stops the build at the derive with the derive's message, a changed grammar file is
//! read again, and rustdoc shows the grammar's documentation on `Rule`.

use std::path::{Path, PathBuf};

use torv_e2e_compile_fail::{derive_panics, Crate, DerivePanic};

fn root() -> PathBuf {
    Path::new(env!("CARGO_TARGET_TMPDIR")).join("torv_e2e_compile_fail")
}

/// The item of each crate below: the derive on line 3, column 10.
fn lib_with(attributes: &str) -> String {
    format!("use torv_derive::Parser;\n\n#[derive(Parser)]\n{attributes}pub struct P;\n")
}

/// The one failure that building `krate` reports.
fn the_failure(krate: &Crate) -> DerivePanic {
    let output = krate.cargo("build");
    let stderr = String::from_utf8_lossy(&output.stderr);
    assert!(!output.status.success(), "the build succeeds:\n{stderr}");
    let mut panics = derive_panics(&stderr);
    assert_eq!(panics.len(), 1, "one failing derive in:\n{stderr}");
    assert!(stderr.contains("due to 1 previous error"), "one error in:\n{stderr}");
    panics.remove(0)
}

#[test]
fn a_failing_derive_fails_the_build_at_the_derive_with_its_message() {
    let cases = [
        (
            "no_attribute",
            "",
            &[][..],
            "a grammar file needs to be provided with the #[grammar = \"PATH\"] or \
             #[grammar_inline = \"GRAMMAR CONTENTS\"] attribute",
        ),
        (
            "missing_file",
            "#[grammar = \"missing.torv\"]\n",
            &[],
            "error opening \"missing.torv\": No such file or directory (os error 2)",
        ),
        (
            "syntax_error",
            "#[grammar_inline = \"a = { \\\"x\\\" b }\"]\n",
            &[],
            "error parsing \n --> 1:11\n  |\n1 | a = { \"x\" b }\n  |           ^---\n  |\n  \
             = expected `{`, `}`, `~`, `|`, `?`, `*`, or `+`",
        ),
        (
            // Found below src/, and the lines count in the text of both sources.
            "two_faults",
            "#[grammar_inline = \"b = { \\\"b\\\" }\\n\"]\n#[grammar = \"faults.torv\"]\n",
            &[("src/faults.torv", "a = { x ~ b ~ y }\n")],
            "grammar error\n\n --> 2:7\n  |\n2 | a = { x ~ b ~ y }\n  |       ^\n  |\n  = rule x is undefined\n\n \
             --> 2:15\n  |\n2 | a = { x ~ b ~ y }\n  |               ^\n  |\n  = rule y is undefined",
        ),
    ];
    for (name, attributes, files, message) in cases {
        let krate = Crate::new(&root(), name, &lib_with(attributes));
        for (path, text) in files {
            krate.write(path, text.as_bytes());
        }
        let expected = DerivePanic { location: "src/lib.rs:3:10".to_owned(), message: message.to_owned() };
        assert_eq!(the_failure(&krate), expected, "{name}");
    }
}

#[test]
fn a_changed_grammar_file_is_read_again() {
    let krate = Crate::new(&root(), "changed_grammar", &lib_with("#[grammar = \"g.torv\"]\n"));
    krate.write("g.torv", b"a = { \"a\" }\n");
    let output = krate.cargo("build");
    assert!(output.status.success(), "{}", String::from_utf8_lossy(&output.stderr));
    krate.write("g.torv", b"a = { b }\n");
    let failure = the_failure(&krate);
    assert_eq!(
        failure.message,
        "grammar error\n\n --> 1:7\n  |\n1 | a = { b }\n  |       ^\n  |\n  = rule b is undefined"
    );
}

/// The text of the documentation block that follows `after` in the rustdoc page `html`, when
/// a block follows it right away: the block's text without its tags.
fn docblock_after(html: &str, after: &str) -> Option<String> {
    let from = html.find(after).unwrap_or_else(|| panic!("no {after} in the page")) + after.len();
    let block = html[from..].strip_prefix("<div class=\"docblock\">")?;
    let block = &block[..block.find("</div>").expect("the block ends")];
    let mut text = String::new();
    let mut in_tag = false;
    for c in block.chars() {
        match c {
            '<' | '>' => in_tag = c == '<',
            _ if !in_tag => text.push(c),
            _ => {}
        }
    }
    Some(text.trim_end().to_owned())
}

#[test]
fn rustdoc_shows_the_grammar_s_documentation_on_rule_and_its_variants() {
    let grammar = "//! The grammar.\n//! Second line.\n\n/// One line.\na = { b ~ c ~ d ~ EOI }\n\n\
                   /// First.\n/// Second.\nb = { \"b\" }\n///\nc = { \"c\" }\nd = { \"d\" }\n";
    let krate = Crate::new(&root(), "documented", &lib_with("#[grammar = \"documented.torv\"]\n"));
    krate.write("documented.torv", grammar.as_bytes());
    let output = krate.cargo("doc");
    assert!(output.status.success(), "{}", String::from_utf8_lossy(&output.stderr));
    let page = krate.target_dir().join("doc/documented/enum.Rule.html");
    let html = std::fs::read_to_string(&page).unwrap_or_else(|error| panic!("{}: {error}", page.display()));

    let rule_doc = docblock_after(&html, "<summary class=\"hideme\"><span>Expand description</span></summary>");
    assert_eq!(rule_doc.as_deref(), Some("The grammar.\nSecond line."));
    // An empty documentation line gives an empty block; a rule without one gets none.
    let variants = [
        ("EOI", Some("End-of-input")),
        ("a", Some("One line.")),
        ("b", Some("First.\nSecond.")),
        ("c", Some("")),
        ("d", None),
    ];
    for (variant, doc) in variants {
        let heading = format!("<h3 class=\"code-header\">{variant}</h3></section>");
        assert_eq!(docblock_after(&html, &heading).as_deref(), doc, "{variant}");
    }
}
