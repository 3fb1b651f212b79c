// The memory each program of the package takes: its peak resident set (VmHWM) when, driven
// headless from the run directory, it first waits for the learner, beside the peak of `true`,
// the least any process takes on this system.  Prints figures and ratios; judges nothing.
#include "zelvane/drive.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Program {
    const char* name;
    std::vector<std::string> args;
};

// The four programs and the package's own two lessons as a person, the launcher and the
// exercise start them, sound on.
const Program programs[] = {
    {"tutorix", {}},
    {"modtour", {"-wmz"}},
    {"handson", {"-wmz"}},
    {"animview", {}},
    {"open", {"-wmz"}},
    {"ending", {"-wmz"}},
};

std::optional<long> peak_kb_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return std::nullopt;
}

// `true` ends at once, so its peak comes from the kernel's account when it is reaped.
std::optional<long> peak_kb_of_true() {
    char name[] = "true";
    char* argv[] = {name, nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, name, nullptr, nullptr, argv, environ) != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    return usage.ru_maxrss;
}

std::optional<long> peak_kb_at_first_wait(const Program& program, std::string* error) {
    zelvane::drive::Options options;
    options.dir = ZELVANE_RUN_DIR;
    options.forward_output = false;
    std::vector<std::string> command{std::string("./") + program.name};
    command.insert(command.end(), program.args.begin(), program.args.end());
    auto session = zelvane::drive::Session::start(options, command, error);
    if (!session) return std::nullopt;
    if (auto idle = session->idle(); !idle) {
        *error = idle.message;
        return std::nullopt;
    }
    auto kb = peak_kb_of(session->pid());
    if (!kb) *error = "no VmHWM in /proc";
    session->shutdown();
    return kb;
}

} // namespace

int main() {
    const auto reference = peak_kb_of_true();
    if (!reference || *reference <= 0) {
        std::printf("memory_bench: `true` could not be measured\n");
        return 1;
    }
    std::printf("%-10s %10s %10s\n", "program", "VmHWM kB", "x true");
    std::printf("%-10s %10ld %10.1f\n", "true", *reference, 1.0);
    int failed = 0;
    for (const Program& program : programs) {
        if (!std::filesystem::exists(std::filesystem::path(ZELVANE_RUN_DIR) / program.name)) continue;
        std::string error;
        const auto kb = peak_kb_at_first_wait(program, &error);
        if (!kb) {
            std::printf("%-10s not measured: %s\n", program.name, error.c_str());
            ++failed;
            continue;
        }
        const double ratio = static_cast<double>(*kb) / static_cast<double>(*reference);
        std::printf("%-10s %10ld %10.1f\n", program.name, *kb, ratio);
        std::printf("BENCH memory_%s %ld kB %ld kB %.2f peak resident set of true\n", program.name, *kb, *reference,
                    ratio);
    }
    return failed == 0 ? 0 : 1;
}
