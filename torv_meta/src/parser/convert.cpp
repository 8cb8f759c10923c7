#include <torv_meta/parser.hpp>

#include <type_traits>
#include <utility>
#include <variant>

namespace torv_meta::parser {

ast::Rule convert_rule(ParserRule rule) {
    return ast::Rule{std::move(rule.name), rule.rule_type, convert_node(std::move(rule.node))};
}

ast::Expr convert_node(ParserNode node) {
    return std::visit(
        [](auto& kind) {
            using Kind = std::remove_cvref_t<decltype(kind)>;
            if constexpr (std::is_constructible_v<ast::Expr, Kind&&>) {
                return ast::Expr(std::move(kind));
            } else {
                using Target = typename tree::rebind<Kind, ast::Expr>::type;
                return ast::Expr(tree::convert_fields<Target>(kind, [](auto& field) {
                    if constexpr (tree::is_child<std::remove_cvref_t<decltype(field)>>) {
                        return tree::box<ast::Expr>(convert_node(std::move(*field)));
                    } else {
                        return field;
                    }
                }));
            }
        },
        node.expr);
}

}  // namespace torv_meta::parser
