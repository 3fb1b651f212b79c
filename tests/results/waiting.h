// What the store's tests share: a condition tried again until it holds (the store writes from a
// thread of its own, every round), and what a command prints.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace results_test {

template <typename Condition> bool eventually(Condition condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The command's standard output (through the shell), and its exit status.
inline std::string command_output(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

} // namespace results_test
