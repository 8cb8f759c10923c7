/** A block doc comment
 * over lines */
/// and a line one
pub(self) struct S {}
