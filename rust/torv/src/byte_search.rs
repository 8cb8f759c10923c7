//! Searches of a byte slice for the first byte of a small set, eight bytes at a time.

const LOW: u64 = 0x0101_0101_0101_0101;
const HIGH: u64 = 0x8080_8080_8080_8080;

/// The offset of the first byte of `haystack` that is one of `set`.
#[inline]
pub(crate) fn find_any<const N: usize>(haystack: &[u8], set: [u8; N]) -> Option<usize> {
    let mut chunks = haystack.chunks_exact(8);
    let mut offset = 0;
    for chunk in &mut chunks {
        let word = u64::from_le_bytes(chunk.try_into().expect("a chunk of eight bytes"));
        // A byte of `word ^ b * LOW` is zero where the word holds b; the lowest bit that the
        // test below sets lies in the first such byte (borrows only reach the bytes above).
        let found = set.iter().fold(0, |found, &b| {
            let x = word ^ (u64::from(b) * LOW);
            found | (x.wrapping_sub(LOW) & !x & HIGH)
        });
        if found != 0 {
            return Some(offset + found.trailing_zeros() as usize / 8);
        }
        offset += 8;
    }
    chunks.remainder().iter().position(|b| set.contains(b)).map(|at| offset + at)
}

#[cfg(test)]
mod tests {
    use super::find_any;

    #[test]
    fn finds_the_first_byte_of_the_set_at_every_offset() {
        for length in 0..40 {
            for at in 0..length {
                let mut haystack = vec![b'.'; length];
                haystack[at] = b'b';
                if at + 3 < length {
                    haystack[at + 3] = b'a';
                }
                assert_eq!(find_any(&haystack, [b'a', b'b', b'c']), Some(at), "{length} {at}");
                assert_eq!(find_any(&haystack, [b'x']), None);
            }
        }
        // A byte just below or above a searched one, and bytes with the high bit set.
        assert_eq!(find_any(&[0x60, 0x62, 0xE1, 0x61], [0x61]), Some(3));
        assert_eq!(find_any("ééééééééa".as_bytes(), [b'a']), Some(16));
    }
}
