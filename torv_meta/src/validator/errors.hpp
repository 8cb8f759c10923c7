#pragma once

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <torv_meta/validator.hpp>

namespace torv_meta::validator {

inline Error custom_error(std::string message, const torv::Span& span) {
    return Error::new_from_span(torv::ErrorVariant<Rule>::custom(std::move(message)), span);
}

inline void append(std::vector<Error>& errors, std::vector<Error> more) {
    errors.insert(errors.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
}

}  // namespace torv_meta::validator
