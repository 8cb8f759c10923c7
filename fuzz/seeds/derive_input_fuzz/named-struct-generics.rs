/// Documented.
#[derive(Debug)]
#[grammar = "grammar.torv"]
pub(crate) struct Parser<'a, 'b: 'a + 'static, T: Clone + Iterator<Item = &'a u8> = Vec<u8>, const N: usize = 3>
where
    T: Copy,
    for<'c> &'c T: Into<u8>,
{
    field: &'a [T; N],
    other: fn(u8) -> u8,
}
