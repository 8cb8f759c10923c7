/*
 * Copies, compares and prints expression trees by handing each whole tree to the generic helpers
 * of the tree namespace.
 */
#include <torv_meta/ast.hpp>

namespace torv_meta::ast {

Expr Expr::clone() const { return tree::clone_node(*this); }

bool operator==(const Expr& a, const Expr& b) { return tree::nodes_equal(a, b); }

std::string Expr::to_string() const {
    std::string out;
    tree::append_text(out, *this);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Expr& expr) { return out << expr.to_string(); }

}  // namespace torv_meta::ast
