// The bytes a TCP socket has received, as the kernel counts them (framing and compression
// included), apart from Boost.Asio's headers, whose struct tcp_info is the C library's older one.
#pragma once
#include <cstdint>

namespace zelvane::web::test {

std::uint64_t tcp_bytes_received(int fd);

} // namespace zelvane::web::test
