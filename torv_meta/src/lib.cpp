/*
 * Joins the errors into one text under a heading, with a blank line between neighbours.
 */
#include <torv_meta/lib.hpp>

namespace torv_meta {

std::string grammar_error_report(const std::vector<torv::Error<parser::grammar::Rule>>& errors) {
    std::string report = "grammar error\n\n";
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (i > 0) report += "\n\n";
        report += errors[i].to_string();
    }
    return report;
}

}  // namespace torv_meta
