// The names the server answers to.  A page is let in only by a Host the server was told
// (--host) or one no other website can take over: an address written as digits, or localhost.
// That keeps out DNS rebinding, where a website a learner visits turns its own name's address
// into the server's and would open, watch and drive sessions from the learner's browser.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::web {

class HostNames {
  public:
    // Every Host is let in: a server on the network that was told no names.
    HostNames() = default;
    // Only these names (and addresses, and localhost); with none, only addresses and localhost.
    explicit HostNames(std::vector<std::string> names);

    // The Host header's value ("name", "name:port", "[v6]:port"): whether to answer it.
    bool allows(std::string_view host) const;
    bool any() const { return any_; }
    const std::vector<std::string>& names() const { return names_; }

  private:
    bool any_ = true;
    std::vector<std::string> names_; // lower case, without a final dot
};

// A --host argument: a DNS name (letters, digits, '-', '.'), lower-cased; empty when it is not one.
std::string host_name_argument(std::string_view text);

} // namespace zelvane::web
