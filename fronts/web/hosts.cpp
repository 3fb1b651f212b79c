// The Host header against the names the server was told.
#include "hosts.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace zelvane::web {
namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

// The name or address of a Host value, without its port or brackets; empty when malformed.
std::string host_part(std::string_view host) {
    if (host.empty()) return {};
    if (host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string_view::npos) return {};
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return {};
        // "[::1]:8080" gives "::1".
        return std::string(host.substr(1, close - 1));
    }
    const auto colon = host.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        // An IPv6 address without brackets fails here, because what follows its first colon holds
        // another colon. An empty port, as in "localhost:", passes.
        if (port.find_first_not_of("0123456789") != std::string_view::npos) return {};
        host = host.substr(0, colon);
    }
    std::string name = lower(host);
    // One closing dot marks a fully qualified name, so "Example.com.:80" matches as "example.com".
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

} // namespace

// Even an empty list turns the check on, leaving only localhost and literal addresses. Names are
// compared exactly with a lowercased host, so they must come in the form host_name_argument
// returns.
HostNames::HostNames(std::vector<std::string> names) : any_(false), names_(std::move(names)) {}

bool HostNames::allows(std::string_view host) const {
    if (any_) return true;
    const std::string name = host_part(host);
    if (name.empty()) return false;
    if (name == "localhost") return true;
    boost::system::error_code ec;
    // Only parses the text and looks nothing up; an error means it is a name, to be sought in the
    // list.
    boost::asio::ip::make_address(name, ec);
    if (!ec) return true; // an address: no website's name
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

// Returns the name in the form allows() compares, or an empty string when it cannot be a host
// name. The 253 limit counts a closing dot too.
std::string host_name_argument(std::string_view text) {
    if (text.empty() || text.size() > 253 ||
        text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") !=
            std::string_view::npos)
        return {};
    std::string name = lower(text);
    if (name.back() == '.') name.pop_back();
    // A lone "." has become empty by now, so emptiness is tested again before front().
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return {};
    return name;
}

} // namespace zelvane::web
