// A reader of RIFF WAVE files of 16-bit or 8-bit PCM for the tests, from the published layout.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "zelvane/little_endian.h"

namespace wav {

struct Sound {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<double> samples; // interleaved, -1 to 1
    std::string error;
    double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0; }
};

inline Sound read(const std::string& path) {
    Sound s;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le = [&](std::size_t at, int n) -> std::uint32_t {
        return n == 2 ? zelvane::le16(b, at) : zelvane::le32(b, at);
    };
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        s.error = "not a RIFF WAVE file";
        return s;
    }
    std::size_t at = 12;
    bool format = false;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const std::uint32_t size = le(at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) {
            s.error = "chunk past the end";
            return s;
        }
        if (id == "fmt ") {
            if (le(body, 2) != 1) {
                s.error = "not PCM";
                return s;
            }
            s.channels = int(le(body + 2, 2));
            s.rate = int(le(body + 4, 4));
            s.bits = int(le(body + 14, 2));
            format = true;
        } else if (id == "data") {
            if (!format) {
                s.error = "data before format";
                return s;
            }
            const int step = s.bits / 8;
            for (std::size_t i = body; i + step <= body + size; i += step)
                s.samples.push_back(step == 2 ? std::int16_t(le(i, 2)) / 32768.0 : (int(b[i]) - 128) / 128.0);
        }
        at = body + size + (size & 1);
    }
    if (!format) s.error = "no format chunk";
    return s;
}

} // namespace wav
