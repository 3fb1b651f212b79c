// The server's certificate and key: taken only when both can be read, both are PEM and the key
// is the certificate's; otherwise the reason names the file at fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tls_door.h"
#include "zelvane/test/temp_dir.h"

namespace zelvane::web {
namespace {

namespace fs = std::filesystem;

// A self-signed certificate and its key, named STEM.crt and STEM.key in dir.
void make_pair(const fs::path& dir, const std::string& stem) {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                "-subj /CN=classroom.test -keyout " +
                                (dir / (stem + ".key")).string() + " -out " + (dir / (stem + ".crt")).string() +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

struct Files {
    const char* name;
    const char* certificate;
    const char* key;
    const char* said; // in the reason; nullptr when the pair is taken
};
void PrintTo(const Files& c, std::ostream* os) {
    *os << c.name;
}

class LoadTls : public testing::TestWithParam<Files> {};

TEST_P(LoadTls, TakesOnlyAReadableMatchingPair) {
    zelvane::test::TempDir dir;
    make_pair(dir.path(), "a");
    make_pair(dir.path(), "b");
    std::ofstream(dir.file("text")) << "not a certificate\n";
    const Files& c = GetParam();
    std::string error;
    const auto context = load_tls(dir.file(c.certificate).string(), dir.file(c.key).string(), &error);
    if (!c.said) {
        EXPECT_NE(context, nullptr) << error;
        return;
    }
    EXPECT_EQ(context, nullptr);
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTls,
                         testing::Values(Files{"matching", "a.crt", "a.key", nullptr},
                                         Files{"no_certificate_file", "missing.crt", "a.key", "cannot read"},
                                         Files{"no_key_file", "a.crt", "missing.key", "cannot read"},
                                         Files{"certificate_not_pem", "text", "a.key", "holds no PEM certificate"},
                                         Files{"key_of_another", "a.crt", "b.key", "holds no PEM private key"},
                                         Files{"key_not_pem", "a.crt", "text", "holds no PEM private key"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelvane::web
