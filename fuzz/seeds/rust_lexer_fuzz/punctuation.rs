a::<T>::b -> c => d >>= e <<= f ..= g ... h && i || j != k == l += m -= n *= o /= p %= q ^= r &= s |= t @ u # v $ w ? x ~ y
#![inner] #[outer] 'label: loop { break 'label; } &'static str <'a, 'b: 'a> +// comment
-/* block */* !'a' '_ r#match r#type
