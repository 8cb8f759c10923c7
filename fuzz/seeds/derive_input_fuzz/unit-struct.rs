#[grammar_inline = "a = { \"a\" }"]
pub struct P;
