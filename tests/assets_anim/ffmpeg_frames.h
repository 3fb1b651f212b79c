// Decodes an FLI file with ffmpeg's flic decoder, the independent reference: every frame's colour
// indices and the palette it was shown with, as 8-bit components.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ffmpeg {

struct Frame {
    std::vector<std::uint8_t> indices;
    std::array<std::array<std::uint8_t, 3>, 256> palette; // red, green, blue
};

struct Decoded {
    std::vector<Frame> frames;
    int status = -1;
    std::string error;
};

// Raw 8-bit paletted frames: the indices, then 256 colours of four bytes (blue, green, red, alpha).
inline Decoded decode(const std::string& path, int width, int height) {
    Decoded d;
    const std::string command =
        "ffmpeg -nostdin -v error -i '" + path + "' -f rawvideo -pix_fmt pal8 -fps_mode passthrough - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        d.error = "cannot run ffmpeg";
        return d;
    }
    const std::size_t pixels = std::size_t(width) * height;
    std::vector<std::uint8_t> raw(pixels + 1024);
    while (std::fread(raw.data(), 1, raw.size(), pipe) == raw.size()) {
        Frame f;
        f.indices.assign(raw.begin(), raw.begin() + std::ptrdiff_t(pixels));
        for (int i = 0; i < 256; ++i)
            f.palette[i] = {raw[pixels + 4 * i + 2], raw[pixels + 4 * i + 1], raw[pixels + 4 * i]};
        d.frames.push_back(std::move(f));
    }
    d.status = pclose(pipe);
    return d;
}

inline std::string probe(const std::string& path) {
    std::string out;
    const std::string command = "ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,pix_fmt,"
                                "nb_read_frames,r_frame_rate -of default=noprint_wrappers=1 '" +
                                path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    if (pclose(pipe) != 0) out += "\nffprobe failed";
    return out;
}

} // namespace ffmpeg
