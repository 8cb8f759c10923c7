// The item that the derive turns into a JSON parser, with the grammar json.torv beside it.

/// The parser of JSON texts: `JsonParser::parse(Rule::json, text)`.
#[derive(torv_derive::Parser)]
#[grammar = "json.torv"]
pub struct JsonParser;
