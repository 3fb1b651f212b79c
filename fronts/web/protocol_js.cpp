// Writes protocol.js, the page's names for the wire's message codes and close codes, from the
// server's own tables (one source for both ends).
#include <cstdio>
#include <span>

#include "protocol.h"

namespace {

void write_table(std::FILE* out, const char* name, std::span<const zelvane::web::WireName> entries, bool hex) {
    std::fprintf(out, "export const %s = Object.freeze({\n", name);
    for (const auto& entry : entries)
        std::fprintf(out, hex ? "    %.*s: 0x%02X,\n" : "    %.*s: %d,\n", static_cast<int>(entry.name.size()),
                     entry.name.data(), entry.value);
    std::fprintf(out, "});\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvane-protocol-js OUT.js\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made at build time from the server's protocol.h; do not edit.\n"
                      "// The first byte of the server's messages, of the page's, the close codes and what\n"
                      "// the sound switch says.\n");
    write_table(out, "FROM_SERVER", zelvane::web::kServerMessages, true);
    write_table(out, "FROM_PAGE", zelvane::web::kPageMessages, true);
    write_table(out, "CLOSE", zelvane::web::kCloseCodes, false);
    write_table(out, "SOUND_SWITCH", zelvane::web::kSoundSwitch, false);
    return std::fclose(out) == 0 ? 0 : 1;
}
