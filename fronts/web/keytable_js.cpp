// Writes the page's key table from the machine's own (one source for the window and the page):
// for every key the browser names, its BIOS codes with Shift, Caps Lock and Ctrl held in each of
// their eight combinations, 0 where the key gives none.
#include <cstdio>

#include "zelvane/keytable.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvane-keytable-js OUT.js\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made at build time from the machine's key table; do not edit.\n"
                      "// keys[code][shift | caps << 1 | ctrl << 2] is the BIOS code of that press.\n"
                      "export const keys = {\n");
    for (const zelvane::PhysicalKey& key : zelvane::physical_keys()) {
        std::fprintf(out, "    %s: [", key.code_name);
        for (int held = 0; held < 8; ++held) {
            const zelvane::KeyModifiers modifiers{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0};
            std::fprintf(out, "%s0x%04X", held ? ", " : "", zelvane::bios_key(key.usage, modifiers).value_or(0));
        }
        std::fprintf(out, "],\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
