#ifndef TORV_DERIVE_TORV_DERIVE_H
#define TORV_DERIVE_TORV_DERIVE_H

/* The derive `#[derive(Parser)]` as a C function: from the text of the annotated item to the
 * Rust source of its parser, or to the message that the derive fails with. Link the static
 * library libtorv_derive.a, which holds everything the derive needs, and the C++ standard
 * library (-lstdc++). */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The outcome of one derive: the generated Rust source, or the failure message. `text` holds
 * `length` bytes of UTF-8 and a NUL after them; it is null (and `length` 0) only when no memory
 * was left even for the message, which leaves `failed` set. */
typedef struct torv_derive_output {
    int failed;
    char* text;
    size_t length;
} torv_derive_output;

/* Derives the parser of `item`: `item_length` bytes of Rust source text, the item with its
 * attributes as a compiler's token stream prints it (doc comments may stand as comments or as
 * `#[doc = "..."]` attributes; spacing does not matter). With `include_grammar` nonzero the
 * output begins with the constant that makes the compiler read each grammar file.
 *
 * Grammar files named by `#[grammar = "PATH"]` are found below the folder named by the
 * environment variable CARGO_MANIFEST_DIR (the current directory when it is unset), or below its
 * `src/` folder.
 *
 * Never throws and never ends the process: every failure is an output with `failed` set. Each
 * call is independent of every other, and calls may run on several threads at once. Free the
 * output with torv_derive_free. */
torv_derive_output torv_derive(const char* item, size_t item_length, int include_grammar);

/* Frees the text of `output` and leaves it null, so that freeing twice is harmless. */
void torv_derive_free(torv_derive_output* output);

#ifdef __cplusplus
}
#endif

#endif
