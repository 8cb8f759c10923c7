/* A C program on the derive's archive: the header is C, and the archive holds all it needs. */
#include <stdio.h>
#include <string.h>

#include <torv_derive/torv_derive.h>

int main(void) {
    const char* item = "#[derive(Parser)] #[grammar_inline = \"a = { \\\"a\\\" }\"] struct P;";
    torv_derive_output output = torv_derive(item, strlen(item), 0);
    const int generated = !output.failed && output.text != NULL && strstr(output.text, "pub enum Rule") != NULL;
    if (!generated) fprintf(stderr, "unexpected output: %s\n", output.text != NULL ? output.text : "(none)");
    torv_derive_free(&output);
    return generated ? 0 : 1;
}
