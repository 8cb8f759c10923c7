/// crlf doc
//! inner crlf
fn f() {}
/** block
 doc */ "s
"
