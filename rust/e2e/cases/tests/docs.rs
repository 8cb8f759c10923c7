//! The outputs of generated parsers that the user documentation shows, from real derived
//! parsers. Each `text,runtime` block of a page is what the parser of the nearest `torv` block
//! before it gives for one input: the pairs, one a line, or the error's report.

use torv_e2e_cases::docs::{Block, BLOCKS};

/// What one `text,runtime` block shows: the parse of `input` from `rule`, with the rules of an
/// error report renamed as `renames` says.
struct Run {
    rule: &'static str,
    input: &'static str,
    renames: &'static [(&'static str, &'static str)],
}

const fn run(rule: &'static str, input: &'static str) -> Run {
    Run { rule, input, renames: &[] }
}

/// The runs of each page, in the order of its `text,runtime` blocks.
const RUNS: &[(&str, &[Run])] = &[
    (
        "derive.md",
        &[
            run("file", "size = 42\n"),
            run("file", "size = big\n"),
            Run { rule: "file", input: "size = big\n", renames: &[("value", "a number")] },
        ],
    ),
    (
        "grammar.md",
        &[
            run("file", "size = 42\n# a comment\ncolor=7\n"),
            run("file", "size = big"),
            run("list", "[ 12, ab ]"),
            run("list", "[a b]"),
            run("call", "f(a, b)"),
            run("ident", "let"),
        ],
    ),
];

#[test]
fn every_output_on_the_pages_is_what_the_derived_parser_gives() {
    let mut shown = 0;
    for (page, runs) in RUNS {
        let blocks: Vec<&Block> = BLOCKS.iter().filter(|block| block.page == *page).collect();
        let outputs: Vec<usize> = (0..blocks.len()).filter(|&at| blocks[at].tag == "text,runtime").collect();
        assert_eq!(
            outputs.len(),
            runs.len(),
            "{page}: the `text,runtime` blocks and the runs of this test differ in number"
        );
        for (&at, run) in outputs.iter().zip(runs.iter()) {
            let block = blocks[at];
            let grammar = blocks[..at].iter().rev().find(|block| block.tag == "torv");
            let parse = grammar
                .and_then(|grammar| grammar.parser)
                .unwrap_or_else(|| panic!("{page}:{}: no `torv` block before this output", block.line));
            // A `text,input` block right before the output is the text of this run, as a file
            // holds it.
            if let Some(input) = blocks[..at].last().filter(|block| block.tag == "text,input") {
                assert_eq!(format!("{}\n", input.text), run.input, "{page}:{}: the input of this run", input.line);
            }
            let actual = match parse(run.rule, run.input, run.renames) {
                Ok(pairs) | Err(pairs) => pairs,
            };
            assert_eq!(
                actual, block.text,
                "{page}:{}: parsing {:?} from {} gives\n{actual}\nbut the page shows\n{}",
                block.line, run.input, run.rule, block.text
            );
            shown += 1;
        }
    }
    assert!(shown > 0);
}

/// The parse of `input` from `rule` with the first grammar of `page` that defines `rule`.
fn parse_with_page_grammar(page: &str, rule: &str, input: &str) -> Result<String, String> {
    let definition = format!("\n{rule} ");
    let grammar = BLOCKS
        .iter()
        .find(|block| block.page == page && block.tag == "torv" && format!("\n{}", block.text).contains(&definition))
        .unwrap_or_else(|| panic!("{page} has no grammar that defines {rule}"));
    (grammar.parser.expect("a `torv` block has a parser"))(rule, input, &[])
}

#[test]
fn what_the_text_says_of_the_stack_examples_holds() {
    let cases = [
        ("raw_string", r###"r##"say "#hi"##"###, Ok("raw_string(0, 15, [content(4, 12)])")),
        // The closing hash is missing; the rules inside raw_string matched, so the farthest
        // failure of a rule is raw_string's own.
        ("raw_string", r##"r#"x""##, Err(" --> 1:1\n  |\n1 | r#\"x\"\n  | ^---\n  |\n  = expected raw_string")),
        ("tags", "ab|ab|ba|ba", Ok("tags(0, 11, [tag(0, 1), tag(1, 2), EOI(11, 11)])")),
        // The push of the failed first alternative is undone, so PEEK_ALL matches nothing.
        ("answer", "yes?", Ok("answer(0, 4, [word(0, 3), EOI(4, 4)])")),
    ];
    for (rule, input, expected) in cases {
        let expected = expected.map(str::to_owned).map_err(str::to_owned);
        assert_eq!(parse_with_page_grammar("grammar.md", rule, input), expected, "{rule} on {input:?}");
    }
}
