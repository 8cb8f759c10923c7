// Writes what the C++ runtime makes of each case of a case file (see cases.txt): the rendered
// report of an error, or the pairs or error of a parse with the JSON rule set. The Rust crate
// writes the same for the same file (rust/torv/examples/report_table.rs); the two outputs
// must be equal byte for byte.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <torv/error.hpp>
#include <torv/position.hpp>
#include <torv/span.hpp>
#include <torv/utf8.hpp>

#include "torv_json.hpp"

namespace {

enum class Rule : std::uint8_t { a, b, c, d, x, y, term, expression };

constexpr std::string_view names[] = {"a", "b", "c", "d", "x", "y", "term", "expression"};

std::string_view rule_name(Rule rule) { return names[static_cast<std::size_t>(rule)]; }

std::optional<Rule> rule_named(std::string_view name) {
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (names[i] == name) return static_cast<Rule>(i);
    return std::nullopt;
}

// Reads the words and quoted texts of one line of the case file.
class Words {
public:
    explicit Words(std::string_view line) : rest_(line) {}

    // The next word, a quoted text unescaped (\n, \r, \t, \\, \" and \u{HEX}), or "|"; empty
    // at the end.
    std::string next() {
        while (!rest_.empty() && rest_.front() == ' ') rest_.remove_prefix(1);
        if (rest_.empty()) return {};
        if (rest_.front() != '"') {
            const std::size_t end = std::min(rest_.find(' '), rest_.size());
            std::string word(rest_.substr(0, end));
            rest_.remove_prefix(end);
            return word;
        }
        std::string text;
        std::size_t i = 1;
        for (; i < rest_.size() && rest_[i] != '"'; ++i) {
            if (rest_[i] != '\\') {
                text += rest_[i];
                continue;
            }
            const char escaped = rest_[++i];
            if (escaped == 'n') text += '\n';
            else if (escaped == 'r') text += '\r';
            else if (escaped == 't') text += '\t';
            else if (escaped == 'u') {
                const std::size_t close = rest_.find('}', i);
                torv::utf8::append(text, static_cast<char32_t>(std::stoul(std::string(rest_.substr(i + 2, close - i - 2)), nullptr, 16)));
                i = close;
            } else text += escaped;
        }
        rest_.remove_prefix(i + 1);
        return text;
    }

    // Whether the next word is a quoted text.
    bool quoted_next() const {
        const std::size_t start = rest_.find_first_not_of(' ');
        return start != std::string_view::npos && rest_[start] == '"';
    }

private:
    std::string_view rest_;
};

// The input of an `input` line: its quoted texts one after the other, each as many times as
// the word `xN` after it says.
std::string input_of(Words& words) {
    std::string input;
    std::string text;
    for (;;) {
        if (words.quoted_next()) {
            text = words.next();
            input += text;
            continue;
        }
        const std::string word = words.next();
        if (word.empty()) return input;
        for (std::size_t more = std::stoul(word.substr(1)); more > 1; --more) input += text;
    }
}

std::string error_case(const std::string& input, Words& words, const std::string& kind) {
    std::optional<torv::Position> pos;
    std::optional<torv::Span> span;
    if (kind == "pos") {
        pos = torv::Position::make(input, std::stoul(words.next()));
    } else {
        const std::size_t start = std::stoul(words.next());
        span = torv::Span::make(input, start, std::stoul(words.next()));
    }
    if (!pos && !span) return "no such place";
    std::vector<Rule> expected;
    std::vector<Rule> unexpected;
    std::optional<std::string> custom;
    bool renamed = false;
    std::vector<Rule>* rules = nullptr;
    for (std::string word = words.next(); !word.empty(); word = words.next()) {
        if (word == "|") continue;
        if (word == "expected") rules = &expected;
        else if (word == "unexpected") rules = &unexpected;
        else if (word == "custom") custom = words.next();
        else if (word == "renamed") renamed = true;
        else if (const auto rule = rule_named(word); rule && rules) rules->push_back(*rule);
        else return "unknown word " + word;
    }
    auto variant = custom ? torv::ErrorVariant<Rule>::custom(*custom)
                          : torv::ErrorVariant<Rule>::parsing(expected, unexpected);
    auto error = pos ? torv::Error<Rule>::new_from_pos(std::move(variant), *pos)
                     : torv::Error<Rule>::new_from_span(std::move(variant), *span);
    if (renamed)
        error = std::move(error).renamed_rules([](const Rule& rule) { return "‹" + std::string(rule_name(rule)) + "›"; });
    return error.format();
}

std::string json_case(const std::string& text) {
    auto result = peer::torv_json::parse(text);
    if (result.is_err()) return result.error().format();
    std::string pairs;
    for (const auto& pair : result.value()) pairs += (pairs.empty() ? "" : ", ") + pair.to_string();
    return pairs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: report_table CASES\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    std::string input;
    std::string line;
    for (std::size_t number = 1; std::getline(file, line); ++number) {
        Words words(line);
        const std::string kind = words.next();
        if (kind.empty() || kind.starts_with("#")) continue;
        if (kind == "input") {
            input = input_of(words);
            continue;
        }
        std::cout << "== line " << number << "\n";
        if (kind == "json") std::cout << json_case(words.next()) << "\n";
        else std::cout << error_case(input, words, kind) << "\n";
    }
}
