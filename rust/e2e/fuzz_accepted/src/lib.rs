//! The grammars of `grammars/`, picked from the corpora of the derive fuzz targets among those
//! that the derive accepts (see the README's section on fuzzing): one module per grammar,
//! `g0001` for `grammars/0001.torv`, holds `P` with its derived parser, so that building this
//! crate compiles every parser the derive generated for them.

include!(concat!(env!("OUT_DIR"), "/parsers.rs"));
