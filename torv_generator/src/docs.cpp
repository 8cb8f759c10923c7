/*
 * Walks the top-level pairs once and hands each documentation text to its owner: grammar lines go
 * straight into the result, while rule lines wait in a buffer until the next pair that begins with
 * an identifier claims them.
 */
#include <torv_generator/docs.hpp>

namespace torv_generator::docs {

using torv_meta::parser::grammar::Rule;

DocComment consume(torv::Pairs<Rule> pairs) {
    DocComment docs;
    std::string pending;
    for (const torv::Pair<Rule>& pair : pairs) {
        if (pair.as_rule() == Rule::grammar_doc) {
            docs.grammar_doc += (*pair.into_inner().next()).as_str();
            docs.grammar_doc += '\n';
        } else if (pair.as_rule() == Rule::grammar_rule) {
            const auto first = pair.into_inner().next();
            if (!first) continue;
            if (first->as_rule() == Rule::line_doc) {
                if (const auto text = first->into_inner().next()) {
                    pending += text->as_str();
                    pending += '\n';
                }
            } else if (first->as_rule() == Rule::identifier && !pending.empty()) {
                // A single empty line text leaves "\n" pending, which counts as documentation;
                // dropping the last line feed turns it into an empty entry.
                pending.pop_back();
                docs.line_docs.insert_or_assign(std::string(first->as_str()), pending);
                pending.clear();
            }
        }
    }
    if (!docs.grammar_doc.empty()) docs.grammar_doc.pop_back();
    return docs;
}

}  // namespace torv_generator::docs
