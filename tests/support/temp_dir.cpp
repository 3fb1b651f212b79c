#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace zelvane::test {

TempDir::TempDir(std::string_view stem, const fs::path& parent) {
    const fs::path under = parent.empty() ? fs::path(::testing::TempDir()) : parent;
    std::error_code ignored;
    fs::create_directories(under, ignored);
    std::string pattern = (under / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary directory " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path TempDir::write(std::string_view name, std::span<const std::uint8_t> bytes) const {
    const fs::path to = file(name);
    std::error_code ignored;
    fs::remove(to, ignored);
    std::ofstream out(to, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + to.string());
    return to;
}

fs::path TempDir::write(std::string_view name, std::string_view text) const {
    return write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> TempDir::read(std::string_view name) const {
    return read_bytes(file(name));
}

void TempDir::remove(std::string_view name) const {
    std::error_code ignored;
    fs::remove(file(name), ignored);
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path scratch_path(std::string_view name) {
    static const TempDir dir("zelvane-scratch");
    return dir.file(name);
}

void place_file(const fs::path& from, const fs::path& dir, std::string_view as, Placed how) {
    const fs::path to = dir / as;
    std::error_code ec;
    fs::remove(to, ec);
    if (how == Placed::Linked) {
        fs::create_symlink(from, to);
        return;
    }
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to);
}

void place_run_files(const fs::path& dir, Placed how, const std::set<std::string>& except) {
    for (const fs::directory_entry& entry : fs::directory_iterator(ZELVANE_RUN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !except.count(name)) place_file(entry.path(), dir, name, how);
    }
}

void RunDir::place(std::string_view name, Placed how) const {
    place_file(fs::path(ZELVANE_RUN_DIR) / name, path(), name, how);
}

void RunDir::place(const fs::path& from, std::string_view as, Placed how) const {
    place_file(from, path(), as, how);
}

void RunDir::place_all(Placed how, const std::set<std::string>& except) const {
    place_run_files(path(), how, except);
}

} // namespace zelvane::test
