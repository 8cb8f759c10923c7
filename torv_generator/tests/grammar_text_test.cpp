/*
 * Checks how assemble_grammar turns a list of grammar sources into one text and a list of file
 * paths, and how read_file reports a failed open. The fixture tests lay files out with write, pass
 * sources built by file and inline_grammar, and compare the text, the paths or the panic message.
 * Some also change CARGO_MANIFEST_DIR or the current folder, which belong to the whole process, so
 * each call resolves relative paths against what was set just before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <torv_generator/lib.hpp>

#include "expect_panic.hpp"
#include "manifest_dir.hpp"

namespace torv_generator {
namespace {

namespace fs = std::filesystem;
using parse_derive::GrammarSource;

class GrammarText : public ManifestDir {
protected:
    // The path is stored as written; finding the file is left to assemble_grammar.
    static GrammarSource file(const std::string& path) { return {GrammarSource::Kind::File, path}; }
    static GrammarSource inline_grammar(const std::string& text) { return {GrammarSource::Kind::Inline, text}; }
};

TEST_F(GrammarText, FilesAndInlineTextsJoinedInOrder) {
    write("a.torv", "a = { \"a\" }");  // no line feed at the end
    write("src/b.torv", "b = { \"b\" }\n");
    // The texts are joined with nothing between them: the break before `c` is the inline text's
    // own line feed, and `}b` shows that none is added. `b.torv` exists only under src, so it is
    // found there.
    const auto grammar = assemble_grammar({file("a.torv"), inline_grammar("\nc = { x }"), file("b.torv")});
    EXPECT_EQ(grammar.text, "a = { \"a\" }\nc = { x }b = { \"b\" }\n");
    // Inline sources add no path, so three sources give two paths.
    EXPECT_EQ(grammar.paths, (std::vector<fs::path>{root_ / "a.torv", root_ / "src/b.torv"}));
    EXPECT_TRUE(assemble_grammar({inline_grammar("x"), inline_grammar("y")}).paths.empty());
}

TEST_F(GrammarText, APathBelowTheFolderComesBeforeOneBelowSrc) {
    write("g.torv", "top");
    write("src/g.torv", "src");
    EXPECT_EQ(assemble_grammar({file("g.torv")}).text, "top");
    // Naming src in the path reaches the file that the one directly below the folder hides.
    EXPECT_EQ(assemble_grammar({file("src/g.torv")}).text, "src");
}

TEST_F(GrammarText, AnAbsolutePathIsTakenAsWritten) {
    write("abs.torv", "abs");
    ::setenv("CARGO_MANIFEST_DIR", "/nonexistent", 1);
    // The variable now names a folder that does not exist, so the read succeeds only if the
    // absolute path is not looked up below it.
    const auto grammar = assemble_grammar({file((root_ / "abs.torv").string())});
    EXPECT_EQ(grammar.text, "abs");
    EXPECT_EQ(grammar.paths, (std::vector<fs::path>{root_ / "abs.torv"}));
}

TEST_F(GrammarText, WithoutTheVariableOrWithoutValidUtf8TheCurrentFolderIsTheRoot) {
    write("here.torv", "here");
    fs::current_path(root_);
    ::unsetenv("CARGO_MANIFEST_DIR");
    // Paths compare element by element without being normalized, so the leading `.` must be there.
    EXPECT_EQ(assemble_grammar({file("here.torv")}).paths, (std::vector<fs::path>{"./here.torv"}));
    ::setenv("CARGO_MANIFEST_DIR", "/nonexistent/\xff", 1);
    // The byte 0xFF never occurs in UTF-8, so this value counts as if the variable were unset.
    EXPECT_EQ(assemble_grammar({file("here.torv")}).text, "here");
}

TEST_F(GrammarText, FilesThatCannotBeRead) {
    fs::create_directory(root_ / "dir.torv");
    write("bad.torv", "a = { \"\xff\" }");
    // 0xC3 starts a two-byte sequence that the end of the text cuts off.
    write("a\"b\xff.torv", "x\xc3");
    EXPECT_PANIC(assemble_grammar({file("missing.torv")}),
                 "error opening \"missing.torv\": No such file or directory (os error 2)");
    EXPECT_PANIC(assemble_grammar({file("dir.torv")}), "error opening \"dir.torv\": Is a directory (os error 21)");
    EXPECT_PANIC(assemble_grammar({file("bad.torv")}), "error opening \"bad.torv\": stream did not contain valid UTF-8");
    // The name is shown in quoted form: its quote gets a backslash and the stray byte becomes
    // `\xFF`.
    EXPECT_PANIC(assemble_grammar({file("a\"b\xff.torv")}),
                 "error opening \"a\\\"b\\xFF.torv\": stream did not contain valid UTF-8");
    // The first file that fails is reported, after the ones before it were read.
    write("ok.torv", "ok");
    // The message carries only the last part of the path, `x.torv` without `nope/`.
    EXPECT_PANIC(assemble_grammar({file("ok.torv"), inline_grammar("x"), file("nope/x.torv"), file("missing.torv")}),
                 "error opening \"x.torv\": No such file or directory (os error 2)");
}

TEST_F(GrammarText, PathsWithoutAFileName) {
    for (const char* path : {"..", "src/..", "/"}) {
        SCOPED_TRACE(path);
        EXPECT_PANIC(assemble_grammar({file(path)}), "grammar attribute should point to a file");
    }
    // `src/.` names the folder itself, which is no file to read; so does `.` below the root,
    // but `./.` has no name at all.
    EXPECT_PANIC(assemble_grammar({file("src/.")}), "error opening \"src\": Is a directory (os error 21)");
    ::unsetenv("CARGO_MANIFEST_DIR");
    EXPECT_PANIC(assemble_grammar({file(".")}), "grammar attribute should point to a file");
}

TEST(ReadFile, TextOrTheOperatingSystemsError) {
    const auto missing = read_file("/nonexistent/file");
    ASSERT_TRUE(missing.is_err());
    EXPECT_EQ(missing.error().to_string(), "No such file or directory (os error 2)");
    EXPECT_EQ(missing.error().os_error, 2);
}

}  // namespace
}  // namespace torv_generator
