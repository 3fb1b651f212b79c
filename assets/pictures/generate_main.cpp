// Writes every picture the lessons read into the run directory.
#include "pictures.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace zelvane::pictures;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s HZK16 FONT8X8.psf[.gz] OUTPUT-DIRECTORY\n", argv[0]);
        return 2;
    }
    std::string error;
    auto kit = Kit::load(argv[1], argv[2], error);
    if (!kit) {
        std::fprintf(stderr, "pictures: %s\n", error.c_str());
        return 1;
    }
    try {
        for (const Picture& p : make_pictures(*kit)) {
            auto bytes = encode(p);
            if (auto failed = write_file(std::string(argv[3]) + "/" + p.file, bytes)) {
                std::fprintf(stderr, "pictures: %s\n", failed->c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
