#pragma once

#include <string>
#include <utility>
#include <vector>

#include <torv/error.hpp>
#include <torv/panic.hpp>
#include <torv/result.hpp>
#include <torv_meta/parser/grammar.hpp>

namespace torv_meta {

// "grammar error", a blank line, then the report of each error, a blank line between two.
std::string grammar_error_report(const std::vector<torv::Error<parser::grammar::Rule>>& errors);

// The value, or a panic with the report of all the grammar's errors.
template <class T>
T unwrap_or_report(torv::Result<T, std::vector<torv::Error<parser::grammar::Rule>>> result) {
    if (result.is_err()) throw torv::Panic(grammar_error_report(result.error()));
    return std::move(result).value();
}

}  // namespace torv_meta
