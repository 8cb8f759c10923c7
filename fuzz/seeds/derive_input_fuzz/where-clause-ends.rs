struct S<T>(T) where T: Copy,;
struct P where .;
