// torv-derive: the derive on the command line. Reads the annotated item from a file or from
// standard input and prints the Rust source that the derive generates for it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include <rust_syntax/lexer.hpp>
#include <torv_derive/torv_derive.h>

namespace {

constexpr std::string_view usage = "usage: torv-derive [FILE | -]\n";

constexpr std::string_view help =
    "Reads an item annotated with #[derive(Parser)], such as\n"
    "\n"
    "    #[derive(Parser)] #[grammar = \"json.torv\"] struct JsonParser;\n"
    "\n"
    "from FILE, or from standard input when FILE is - or missing, and prints the Rust source that\n"
    "the derive generates for it: the grammar-file constant, the Rule enumeration and the\n"
    "implementation of torv::Parser.\n"
    "\n"
    "Grammar files: #[grammar = \"PATH\"] reads PATH below the folder that the environment\n"
    "variable CARGO_MANIFEST_DIR names (the current directory when it is unset or not valid\n"
    "UTF-8), or, when that folder holds no PATH, below its src/ folder. An absolute PATH is read\n"
    "as it stands. #[grammar_inline = \"...\"] holds the grammar itself.\n"
    "\n"
    "Exit status: 0 when the derive succeeds; 1 when it fails (its message on standard error) or\n"
    "the input cannot be read; 2 for a wrong command line.\n";

constexpr int failure_status = 1;
constexpr int usage_status = 2;

// The parts go out by length, so a NUL byte inside a message does not cut it short.
void write_error(std::string_view first, std::string_view second = {}, std::string_view third = {}) {
    for (const std::string_view part : {first, second, third}) std::fwrite(part.data(), 1, part.size(), stderr);
    std::fputc('\n', stderr);
}

int wrong(std::string_view what, std::string_view argument) {
    write_error("torv-derive: ", what, argument);
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    std::fputs("Try 'torv-derive --help' for more.\n", stderr);
    return usage_status;
}

// All that `input` holds, or, when that is more than the derive reads, enough of it for the
// derive to refuse it as too large. Nothing when reading fails, also for want of memory (errno
// says why).
std::optional<std::string> read_all(int input) {
    std::string text;
    char buffer[65536];
    try {
        // The test is <= because at exactly the limit only a further read tells whether the input
        // ends there. The text can therefore pass the limit by at most one buffer, 65536 bytes,
        // and an input without end still stops the loop.
        while (text.size() <= rust_syntax::max_lexed_size) {
            const ssize_t count = ::read(input, buffer, sizeof buffer);
            // A signal that interrupts the read before any byte arrives is no failure, so the read
            // is tried again.
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) return std::nullopt;
            if (count == 0) break;
            text.append(buffer, static_cast<std::size_t>(count));
        }
    } catch (const std::bad_alloc&) {
        // A failed allocation need not set errno, and the caller builds its message from it.
        errno = ENOMEM;
        return std::nullopt;
    }
    return text;
}

// The bytes of `file`, or of standard input when it is null.
std::optional<std::string> read_input(const char* file) {
    // A folder opens without an error here and fails only at the read, with EISDIR.
    const int input = file == nullptr ? STDIN_FILENO : ::open(file, O_RDONLY | O_CLOEXEC);
    if (input < 0) return std::nullopt;
    std::optional<std::string> text = read_all(input);
    // close may overwrite errno, so the reason for a failed read is saved across it.
    const int error = errno;
    if (file != nullptr) ::close(input);
    errno = error;
    return text;
}

bool write_output(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    // Text that overflowed the buffer may have been written, and have failed, before this flush;
    // ferror still reports that when the flush itself has nothing left to do.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;  // standard input
    // Kept apart from file, because - counts as an input yet leaves file null; without it, -
    // followed by a name would pass as one input.
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Arguments are taken in order, so help that follows a wrong argument is not reached:
        // --verbose --help ends with status 2.
        if (argument == "--help" || argument == "-h") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            std::fputc('\n', stdout);
            std::fwrite(help.data(), 1, help.size(), stdout);
            return std::fflush(stdout) == 0 ? 0 : failure_status;
        }
        // A lone - has size 1 and gets past this test as the name of standard input.
        if (argument.size() > 1 && argument.front() == '-') return wrong("unknown option ", argument);
        if (named) return wrong("more than one input: ", argument);
        named = true;
        if (argument != "-") file = argv[i];
    }

    const std::optional<std::string> item = read_input(file);
    if (!item) {
        write_error("torv-derive: cannot read ", file != nullptr ? file : "standard input",
                    std::string(": ") + std::strerror(errno));
        return failure_status;
    }
    torv_derive_output output = torv_derive(item->data(), item->size(), 1);
    const bool failed = output.failed != 0;
    // The view borrows the output's buffer. Without a buffer there was no memory even for the
    // message, so a fixed text stands in.
    const std::string_view text = output.text != nullptr ? std::string_view(output.text, output.length)
                                                         : std::string_view("out of memory");
    bool written = true;
    if (failed) {
        write_error(text);
    } else {
        written = write_output(text);
    }
    // From here on text must not be used, as it may point into the freed buffer.
    torv_derive_free(&output);
    if (!written) {
        write_error("torv-derive: cannot write the output: ", std::strerror(errno));
        return failure_status;
    }
    return failed ? failure_status : 0;
}
