#[grammar_inline = r#"a = { "a" }"#]
#[grammar_inline = b"bytes"]
#[grammar_inline = "x" "y"]
enum E<#[cfg(x)] T, const C: bool> { A, B(T), C { x: u8 } = 3 }
