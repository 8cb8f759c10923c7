/*
 * Turns the tokens of a derive input into the tokens of its parser. derive_parser splits the item
 * into the derive data and its grammar sources, joins the sources into one text, has the front end
 * check it, and passes the rules and docs to the generator. Grammar files are looked up from the
 * manifest folder and read by read_file, which returns its errors as values; the callers here turn
 * a failure into a torv::Panic.
 */
#include <torv_generator/lib.hpp>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rust_syntax/debug_str.hpp>
#include <rust_syntax/derive_input.hpp>
#include <torv/panic.hpp>
#include <torv/utf8.hpp>
#include <torv_generator/docs.hpp>
#include <torv_generator/generator.hpp>
#include <torv_meta/front_end.hpp>

namespace torv_generator {

namespace {

IoError os_error(int code) { return IoError{code, std::system_category().message(code)}; }

// Rust's PathBuf::push on Unix: an absolute `path` replaces `base`; otherwise a `/` is put
// between them unless `base` is empty or ends in one.
std::string joined(std::string base, std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    if (!base.empty() && base.back() != '/') base += '/';
    return base.append(path);
}

// The last component of a path as Rust's Path::file_name sees it: empty and `.` segments do
// not count (a leading `.` is the current folder, as a root is the root); a path ending in
// `..`, `.` alone or a root has none.
std::optional<std::string_view> file_name(std::string_view path) {
    std::size_t end = path.size();
    while (true) {
        while (end > 0 && path[end - 1] == '/') --end;
        if (end == 0) return std::nullopt;
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        // For `a/b/./` the first round drops the slash and finds `.`, the second starts before it
        // and returns `b`.
        if (segment != ".") return segment;
        if (start == 0) return std::nullopt;
        end = start;
    }
}

bool exists(const std::string& path) {
    // True for a folder as well, which then keeps grammar_file from trying `src/`; read_file
    // reports the folder as an error when it reads.
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

std::string manifest_dir() {
    const char* value = std::getenv("CARGO_MANIFEST_DIR");
    // Without a usable variable, paths are taken from the current folder.
    if (value == nullptr || !torv::utf8::is_valid(value)) return ".";
    return value;
}

// The path that a `grammar` attribute names, and its text.
std::pair<std::string, std::string> grammar_file(std::string_view path) {
    const std::string root = manifest_dir();
    std::string resolved = joined(root, path);
    // With the root `/w`, the path `g` is tried as `/w/g` and then as `/w/src/g`. An absolute path
    // gives the same result both times.
    if (!exists(resolved)) resolved = joined(joined(root, "src/"), path);
    const auto name = file_name(resolved);
    if (!name) throw torv::Panic("grammar attribute should point to a file");
    auto text = read_file(resolved);
    if (text.is_err()) {
        throw torv::Panic("error opening " + rust_syntax::debug_str(*name) + ": " + text.error().to_string());
    }
    return {std::move(resolved), std::move(text).value()};
}

}  // namespace

std::string IoError::to_string() const {
    // Zero marks an error that did not come from the system, so there is no number to add.
    if (os_error == 0) return message;
    return message + " (os error " + std::to_string(os_error) + ")";
}

torv::Result<std::string, IoError> read_file(const std::filesystem::path& path) {
    int file;
    do {
        file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (file < 0 && errno == EINTR);
    if (file < 0) return torv::Err(os_error(errno));
    std::string text;
    struct stat status;
    // The size only serves to reserve room. The loop reads until the end, so a file that reports
    // size 0 or grows meanwhile is still read to its end.
    if (::fstat(file, &status) == 0 && status.st_size > 0) text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(file, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            // Saved first, because close may overwrite errno.
            const int code = errno;
            ::close(file);
            return torv::Err(os_error(code));
        }
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(file);
    // Checked on the whole text, since a character may be split between two reads.
    if (!torv::utf8::is_valid(text)) return torv::Err(IoError{0, "stream did not contain valid UTF-8"});
    return torv::Ok(std::move(text));
}

GrammarText assemble_grammar(std::vector<parse_derive::GrammarSource> sources) {
    GrammarText grammar;
    for (parse_derive::GrammarSource& source : sources) {
        if (source.kind == parse_derive::GrammarSource::Kind::Inline) {
            grammar.text += source.value;
            continue;
        }
        auto [path, text] = grammar_file(source.value);
        grammar.text += text;
        // Only files add a path, so `paths` can be shorter than `sources`, while the text holds
        // them all in order.
        grammar.paths.emplace_back(std::move(path));
    }
    return grammar;
}

rust_syntax::TokenStream derive_parser(rust_syntax::TokenStreamView input, bool include_grammar) {
    auto item = rust_syntax::read_derive_input(input);
    if (item.is_err()) throw torv::Panic("called `Result::unwrap()` on an `Err` value: " + item.error().debug());
    auto [derive, sources] = parse_derive::parse_derive(std::move(item).value());
    GrammarText grammar = assemble_grammar(std::move(sources));
    auto checked = torv_meta::front_end(grammar.text);
    if (checked.is_err()) throw torv::Panic(checked.error().message());
    torv_meta::CheckedGrammar rules = std::move(checked).value();
    const docs::DocComment doc = docs::consume(rules.pairs);
    return generator::generate(std::move(derive), std::move(grammar.paths), std::move(rules.rules),
                               rules.used_builtins, doc, include_grammar);
}

}  // namespace torv_generator
