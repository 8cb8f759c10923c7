// The command torv-derive, run as a program: its output, its messages and its exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <torv_derive/torv_derive.h>

#include "manifest_dir.hpp"

extern char** environ;

namespace {

struct Finished {
    int status;  // the exit status, or -1 when the command did not exit
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so it looks the same as an empty output.
std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The runs of a test share the same two files of the folder, truncated at the start of a run and
// copied into its result at the end, so runs must follow one another and not overlap.
class Command : public ManifestDir {
protected:
    // Runs torv-derive with `arguments`, standard input read from `input` (a path) and the
    // output written to `output` (by default a file of the folder, read back).
    Finished run(const std::vector<std::string>& arguments, const std::string& input = "/dev/null",
            std::string output = "") const {
        const std::string out = (root_ / "stdout").string();
        const std::string err = (root_ / "stderr").string();
        // An output that the caller names, such as /dev/full, is not read back, and the result's
        // out stays empty.
        if (output.empty()) output = out;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> words{TORV_DERIVE_COMMAND};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The pointers lead into words, which must not change until the spawn is done; the null
        // ends the list, as posix_spawn requires.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid;
        const int spawned = posix_spawn(&pid, TORV_DERIVE_COMMAND, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns its error number instead of setting errno.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot run " TORV_DERIVE_COMMAND ": " << std::strerror(spawned);
            return {-1, "", ""};
        }
        int status = 0;
        // A signal may interrupt the wait before the command has ended, and reading the files that
        // early could miss output.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output == out ? contents(out) : "", contents(err)};
    }

    // The C entry's outcome for the item, as the command prints it.
    static std::string derived(const std::string& item) {
        // Runs inside the test process, so it sees the same environment that run hands to the
        // command, and grammar files must be written before the call.
        torv_derive_output output = torv_derive(item.data(), item.size(), 1);
        std::string text(output.text, output.length);
        torv_derive_free(&output);
        // The command adds a newline only where the text lacks one, so the same is done here.
        return text.ends_with('\n') ? text : text + "\n";
    }
};

const std::string item = "#[derive(Parser)]\n#[grammar = \"g.torv\"]\nstruct P;\n";

TEST_F(Command, PrintsTheGeneratedSourceOfTheItemInAFileOrOnStandardInput) {
    write("src/g.torv", "a = { \"a\" }\n");
    write("item.rs", item);
    const std::string file = (root_ / "item.rs").string();
    const std::string generated = derived(item);
    // derived does not look at failed, so without this a failure message could stand as the
    // expected source.
    ASSERT_TRUE(generated.starts_with("#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_P"));
    // Three ways to give the same input: its path, no argument, and -; the last two read the file
    // as standard input.
    for (const Finished& result : {run({file}), run({}, file), run({"-"}, file)}) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, generated);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Command, AFailureIsItsMessageOnStandardErrorAndStatusOne) {
    write("missing.rs", "#[derive(Parser)] #[grammar = \"missing.torv\"] struct P;");
    write("undefined.rs", "#[derive(Parser)] #[grammar_inline = \"a = { b }\"] struct P;");
    write("latin1.rs", "/// caf\xe9\nstruct P;");
    struct Case {
        std::string file;
        std::string message;
    };
    // The first three fail in the derive, whose message is printed as it stands; the last two fail
    // in the command, which puts its own name first. A missing file fails when opened, while a
    // folder opens and fails when read. Columns count from 1, so the undefined b of a = { b } is
    // at 1:7.
    const Case cases[] = {
        {"missing.rs", "error opening \"missing.torv\": No such file or directory (os error 2)\n"},
        {"undefined.rs",
         "grammar error\n\n --> 1:7\n  |\n1 | a = { b }\n  |       ^\n  |\n  = rule b is undefined\n"},
        {"latin1.rs", "the item is not Rust source text: 1:8: invalid UTF-8\n"},
        {"no-such-item.rs", "torv-derive: cannot read " + (root_ / "no-such-item.rs").string() +
                                ": No such file or directory\n"},
        {"src", "torv-derive: cannot read " + (root_ / "src").string() + ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        const Finished result = run({(root_ / c.file).string()});
        EXPECT_EQ(result.status, 1) << c.file;
        EXPECT_EQ(result.out, "") << c.file;
        EXPECT_EQ(result.err, c.message) << c.file;
    }
}

TEST_F(Command, DerivesTheExampleThatShipsWithTheProject) {
    const std::string example = TORV_SOURCE_DIR "/examples/json";
    ::setenv("CARGO_MANIFEST_DIR", example.c_str(), 1);
    // run hands environ to the command, so the variable just set reaches it and the grammar is
    // found in the example's src/ folder.
    const Finished result = run({example + "/src/parser.rs"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with("#[allow(non_upper_case_globals)] const _TORV_GRAMMAR_JsonParser: [&'static "
                                       "str; 1usize] = [include_str!(\"" + example + "/src/json.torv\")];\n"))
        << result.out;
}

TEST_F(Command, AnOutputThatCannotBeWrittenIsAFailure) {
    write("src/g.torv", "a = { \"a\" }\n");
    write("item.rs", item);
    // /dev/full can be opened but refuses writes with ENOSPC, so the derive succeeds and only the
    // writing fails.
    const Finished result = run({}, (root_ / "item.rs").string(), "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "torv-derive: cannot write the output: No space left on device\n");
}

TEST_F(Command, HelpAndWrongCommandLines) {
    const Finished help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: torv-derive [FILE | -]\n")) << help.out;
    for (const char* part : {"CARGO_MANIFEST_DIR", "the current directory", "src/", "standard input"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    EXPECT_EQ(run({"-h"}).out, help.out);

    const std::string usage = "usage: torv-derive [FILE | -]\nTry 'torv-derive --help' for more.\n";
    const Finished unknown = run({"--verbose"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "torv-derive: unknown option --verbose\n" + usage);
    // Arguments are judged before any file is opened, so a.rs need not exist: the refusal comes at
    // the second input.
    const Finished two = run({"a.rs", "-"});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "torv-derive: more than one input: -\n" + usage);
    EXPECT_EQ(two.out, "");
}

}  // namespace
