"str" r"raw" r#"raw "hash""# r##"x"#"## b"bytes\xff" br"raw bytes" c"c string\u{1F600}" cr#"raw c"#
'c' '\'' '\n' '\u{10FFFF}' b'b' b'\x7f' "suffixed"sfx 'x'_y
0 1_000 0x1F_u8 0o17 0b1010 1.0 1e10 2.5E-3f64 1. 1.0.max 1..2 x.0.1 2.f32 0xfeu8
"line \
   continued" "crlf
inside"
