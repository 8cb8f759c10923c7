#[grammar]
#[grammar(list)]
#[grammar{braced}]
union U<'a> { a: &'a u8, b: u32 }
