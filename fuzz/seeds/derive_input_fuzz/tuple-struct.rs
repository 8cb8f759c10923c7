#[non_exhaustive] #[cfg_attr(test, allow(dead_code))] #[::path::to::attr = 1 + 2]
pub(in crate::a) struct r#type<T>(pub T, u8) where T: Default;
