// The item that the derive turns into a JSON parser; `scripts/build.sh` shows what it generates.

/// The parser of JSON texts: `JsonParser::parse(Rule::json, text)`.
#[derive(Parser)]
#[grammar = "json.torv"]
pub struct JsonParser;
