//! inner line doc
/// outer line doc
//// four slashes: a comment
/** block doc */ /*! inner block doc */ /*** three stars: a comment */ /**/ /***/
/* nested /* comments */ with /* more /* levels */ */ */
fn f() { /* in a body */ }
/// doc with a carriage return and line feed
/// last line without a line feed
