/*
 * Converts parser rules to AST rules, moving the name across and rebuilding the tree from each
 * node's kind alone.
 */
#include <torv_meta/parser.hpp>

#include <utility>

namespace torv_meta::parser {

ast::Rule convert_rule(ParserRule rule) {
    return ast::Rule{std::move(rule.name), rule.rule_type, convert_node(std::move(rule.node))};
}

ast::Expr convert_node(ParserNode node) {
    return tree::rebuild<ast::Expr>(node, [](ParserNode&, auto kind) { return ast::Expr(std::move(kind)); });
}

}  // namespace torv_meta::parser
