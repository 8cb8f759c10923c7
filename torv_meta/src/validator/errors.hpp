#pragma once

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <torv/iterators/line_index.hpp>
#include <torv/position.hpp>
#include <torv_meta/validator.hpp>

namespace torv_meta::validator {

// Makes the located errors of the checks over one grammar text. The line index of the text is
// made with the first error and shared by the ones after it, so that each error finds its line
// and column in time logarithmic in the text instead of walking the text up to it.
class ErrorMaker {
public:
    ErrorMaker() = default;
    ErrorMaker(const ErrorMaker&) = delete;
    ErrorMaker& operator=(const ErrorMaker&) = delete;

    Error operator()(std::string message, const torv::Span& span) {
        if (!index_ || !torv::same_input(index_->text(), span.input())) index_.emplace(span.input());
        return Error::new_from_span(torv::ErrorVariant<Rule>::custom(std::move(message)), span, *index_);
    }

private:
    std::optional<torv::LineIndex> index_;
};

inline void append(std::vector<Error>& errors, std::vector<Error> more) {
    errors.insert(errors.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
}

}  // namespace torv_meta::validator
