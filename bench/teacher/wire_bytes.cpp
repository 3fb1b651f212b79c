// The bytes a TCP socket has received, as the kernel counts them (the wire's, before any
// decompression).  Apart from the benchmark: the kernel's header and glibc's do not mix.
#include <linux/tcp.h>
#include <sys/socket.h>

#include <cstdint>

std::uint64_t wire_bytes_received(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, 6 /* IPPROTO_TCP: netinet/in.h would clash with the kernel header */, TCP_INFO, &info, &size) !=
        0)
        return 0;
    return info.tcpi_bytes_received;
}
