#pragma once

// PEGTL's own JSON grammar (RFC 8259), read to the end of the input. `token_rule` selects the
// rules that are pairs on the torv side: objects, members, keys, arrays, the scalar values and
// the end of the input.

#include <tao/pegtl.hpp>
#include <tao/pegtl/contrib/json.hpp>
#include <tao/pegtl/contrib/parse_tree.hpp>

namespace peer::pegtl_json {

namespace p = tao::pegtl;
namespace json = tao::pegtl::json;

struct EOI : p::eof {};
struct document : p::seq<json::text, EOI> {};

template <class Rule>
using token_rule = p::parse_tree::selector<
    Rule, p::parse_tree::store_content::on<json::object, json::member, json::key, json::array, json::string,
                                           json::number, json::false_, json::true_, json::null, EOI>>;

}  // namespace peer::pegtl_json
