// Directories of a test's own: a temporary one, removed with its owner, and a run directory
// that holds the build's programs and data side by side, as the package is installed, so that a
// test may replace, damage or leave out any of them.  When no directory can be made the
// constructor throws, and the test that asked for it fails with the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::test {

class TempDir {
  public:
    // A fresh directory named after stem under parent (made when missing); by default under the
    // test's temporary directory.
    explicit TempDir(std::string_view stem = "zelvane", const std::filesystem::path& parent = {});
    ~TempDir(); // removes it and everything in it
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(std::string_view name) const { return path_ / name; }

    // Writes a file of that name, replacing what was there (a link too: never through it).
    std::filesystem::path write(std::string_view name, std::span<const std::uint8_t> bytes) const;
    std::filesystem::path write(std::string_view name, std::string_view text) const;
    std::vector<std::uint8_t> read(std::string_view name) const;
    void remove(std::string_view name) const;

  private:
    std::filesystem::path path_;
};

// How a file of the build's run directory is put into a test's own.
enum class Placed {
    Linked, // a symbolic link: for data, which is opened by name
    Copied, // a hard link, or a copy across file systems: for programs, which look for what they
            // start beside themselves and know themselves by the name they were started under
};

// Puts the regular files of the build's run directory into dir, but for those named in except.
void place_run_files(const std::filesystem::path& dir, Placed how, const std::set<std::string>& except = {});
// Puts one file (from anywhere) into dir under the name as.
void place_file(const std::filesystem::path& from, const std::filesystem::path& dir, std::string_view as, Placed how);

class RunDir : public TempDir {
  public:
    explicit RunDir(std::string_view stem = "run", const std::filesystem::path& parent = {}) : TempDir(stem, parent) {}

    // The build's run directory's file of that name, or any file under another name.
    void place(std::string_view name, Placed how) const;
    void place(const std::filesystem::path& from, std::string_view as, Placed how) const;
    void place_all(Placed how, const std::set<std::string>& except = {}) const;
};

// A file of that name in a directory of this test process's own, made on first use and removed
// when the process ends: for files a test writes and only reads back itself.
std::filesystem::path scratch_path(std::string_view name);

// A whole file's bytes, empty when it cannot be read.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

} // namespace zelvane::test
