// Makes the seeds of the web and desktop text targets, as the page, a browser and xdg-user-dirs
// write them:
//   web_seeds messages DIR   the page's messages, one a file
//   web_seeds frames DIR     the page's messages as WebSocket frames from a browser: masked,
//                            compressed or not, fragmented, between pings, closed
//   web_seeds requests DIR   requests for the page, a new session and a returning one
//   web_seeds user-dirs DIR  a user-dirs.dirs as the desktop writes it
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

void write_seed(const std::filesystem::path& dir, const std::string& name, const Bytes& content) {
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

Bytes point(char type, int button, int x, int y) {
    Bytes m{static_cast<std::uint8_t>(type)};
    if (type != 'M') m.push_back(static_cast<std::uint8_t>(button));
    for (int v : {x, y}) {
        m.push_back(static_cast<std::uint8_t>(v & 0xFF));
        m.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return m;
}

std::vector<std::pair<std::string, Bytes>> messages() {
    return {{"move", point('M', 0, 320, 240)},
            {"press", point('D', 0, 320, 335)},
            {"release", point('U', 0, 320, 335)},
            {"key", Bytes{'K', 0x1B, 0x01}},
            {"drawn", Bytes{'A'}},
            {"sound", Bytes{'S', 1}},
            {"sound-chip", Bytes{'S', 2}}};
}

// The payload compressed as permessage-deflate sends it: raw deflate, the last four bytes of the
// sync flush left off.
Bytes deflated(const Bytes& payload) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(payload.size() + 64);
    z.next_in = const_cast<Bytef*>(payload.data());
    z.avail_in = static_cast<uInt>(payload.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out - 4);
    deflateEnd(&z);
    return out;
}

// One frame from the page: always masked, as a browser's are.
Bytes frame(int opcode, const Bytes& payload, bool fin = true, bool compressed = false,
            std::uint32_t key = 0x37FA213D) {
    Bytes f{static_cast<std::uint8_t>((fin ? 0x80 : 0) | (compressed ? 0x40 : 0) | opcode)};
    if (payload.size() < 126) {
        f.push_back(static_cast<std::uint8_t>(0x80 | payload.size()));
    } else {
        f.push_back(0x80 | 126);
        f.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
        f.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
    }
    const std::uint8_t mask[4] = {static_cast<std::uint8_t>(key >> 24), static_cast<std::uint8_t>(key >> 16),
                                  static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
    f.insert(f.end(), mask, mask + 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        f.push_back(payload[i] ^ mask[i % 4]);
    return f;
}

void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

int frames(const std::filesystem::path& dir) {
    Bytes all;
    for (const auto& [name, message] : messages()) {
        write_seed(dir, "plain-" + name, frame(2, message));
        write_seed(dir, "deflated-" + name, frame(2, deflated(message), true, true));
        append(all, frame(2, deflated(message), true, true));
    }
    const Bytes click = point('D', 0, 100, 200);
    Bytes split = frame(2, Bytes(click.begin(), click.begin() + 2), false);
    append(split, frame(9, bytes("ping")));
    append(split, frame(0, Bytes(click.begin() + 2, click.end())));
    write_seed(dir, "fragmented-with-ping", split);
    append(all, split);
    append(all, frame(8, Bytes{0x03, 0xE8}));
    write_seed(dir, "session-then-close", all);
    return 0;
}

int requests(const std::filesystem::path& dir) {
    write_seed(dir, "page",
               bytes("GET / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nAccept: text/html\r\n\r\n"
                     "GET /main.js HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n"));
    write_seed(dir, "new-session",
               bytes("GET /ws?nosound HTTP/1.1\r\nHost: classroom.test:8080\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                     "Sec-WebSocket-Version: 13\r\nOrigin: https://classroom.test:8080\r\n"
                     "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n\r\n"));
    write_seed(dir, "returning",
               bytes("GET /ws?server=a HTTP/1.1\r\nHost: [::1]:8080\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                     "Sec-WebSocket-Version: 13\r\nOrigin: http://[::1]:8080\r\n"
                     "Sec-WebSocket-Protocol: zelvane.resume.0123456789abcdef0123456789abcdef\r\n\r\n"));
    write_seed(dir, "head-and-post",
               bytes("HEAD /healthz HTTP/1.0\r\n\r\nPOST /status HTTP/1.1\r\nHost: a\r\n"
                     "Content-Length: 3\r\n\r\nabc"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: web_seeds messages|frames|requests|user-dirs DIR\n");
        return 2;
    }
    const std::string what = argv[1];
    const std::filesystem::path dir = argv[2];
    if (what == "messages") {
        for (const auto& [name, message] : messages())
            write_seed(dir, name, message);
        return 0;
    }
    if (what == "frames") return frames(dir);
    if (what == "requests") return requests(dir);
    if (what == "user-dirs") {
        write_seed(dir, "desktop",
                   bytes("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                         "XDG_PICTURES_DIR=\"$HOME/图片\"\n"));
        write_seed(dir, "absolute", bytes("  XDG_PICTURES_DIR=\"/srv/pictures\"\n"));
        return 0;
    }
    std::fprintf(stderr, "web_seeds: no seeds called %s\n", what.c_str());
    return 2;
}
