//! Views of the tokens of a successful parse: sequences of sibling pairs ([`Pairs`]), one
//! matched rule ([`Pair`]) and a walk of every pair at every depth ([`FlatPairs`]). All the
//! views of one parse share its token queue and line index.

mod flat_pairs;
mod line_index;
mod pair;
mod pairs;
pub(crate) mod queueable_token;
pub(crate) mod token_queue;

pub use flat_pairs::FlatPairs;
pub use line_index::LineIndex;
pub use pair::Pair;
pub use pairs::Pairs;
pub(crate) use queueable_token::QueueableToken;
pub(crate) use token_queue::TokenQueue;
