#include "framework_fixture.h"

#include <cstdlib>
#include <dos.h>
#include <fstream>
#include <graphics.h>
#include <optional>
#include <unistd.h>
#include <zelvane/input.h>
#include <zelvane/machine.h>
#include "zelvane/test/temp_dir.h"

namespace fixture {
namespace {

std::optional<zelvane::MachineMapping> test_machine;

zelvane::Machine& m() {
    return *test_machine->get();
}

// The font stream opens "hzk16" from the directory the binary starts in, before any test
// runs; the tests make their own font and point the stream at it instead.
class FrameworkEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string error;
        test_machine =
            zelvane::create_machine({.mouse = true, .vga = true, .time_scale = 0, .start_display = false}, &error);
        ASSERT_TRUE(test_machine) << error;
        zelvane::use_machine(test_machine->get());
        registerbgidriver(EGAVGA_driver);
        MApp::HZ.close();
        MApp::HZ.clear();
        MApp::HZ.open(font_dir() / "hzk16", std::ios::binary);
        ASSERT_TRUE(MApp::HZ.is_open());
    }
    void TearDown() override {
        zelvane::use_machine(nullptr);
        test_machine.reset();
        std::error_code ec;
        std::filesystem::remove_all(font_dir(), ec);
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);

} // namespace

std::vector<unsigned char> font_bytes() {
    std::vector<unsigned char> font(kFontRecords * 32, 0);
    for (int n = 0; n < kFontRecords; ++n) {
        unsigned char* g = &font[n * 32];
        g[0] = 0x80;   // top left
        g[31] = 0x01;  // bottom right
        g[4] = n >> 8; // row 2: the record number
        g[5] = n & 0xFF;
        g[6] = ~(n >> 8) & 0xFF; // row 3: its complement
        g[7] = ~n & 0xFF;
    }
    return font;
}

const std::filesystem::path& font_dir() {
    static const zelvane::test::TempDir dir("framework-font");
    static const std::filesystem::path font = dir.write("hzk16", font_bytes()); // written once
    return dir.path();
}

int pixel(int x, int y) {
    return m().hardware.video.memory[y * zelvane::kScreenWidth + x];
}

int record_at(int x, int y, int color) {
    auto row = [&](int r) {
        int bits = 0;
        for (int i = 0; i < 16; ++i)
            bits = bits << 1 | (pixel(x + i, y + r) == color);
        return bits;
    };
    const int n = row(2);
    if (pixel(x, y) != color || pixel(x + 15, y + 15) != color) return -1;
    if ((row(3) ^ 0xFFFF) != n || n >= kFontRecords) return -1;
    return n;
}

bool any_pixel(int x1, int y1, int x2, int y2, int color) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (pixel(x, y) == color) return true;
    return false;
}

void move(int x, int y) {
    zelvane::move_pointer(m(), x, y);
}

void press() {
    zelvane::press_mouse_button(m(), zelvane::MouseButton::Left);
}

void release() {
    zelvane::release_mouse_button(m(), zelvane::MouseButton::Left);
}

void tap() {
    zelvane::tap_mouse_button(m(), zelvane::MouseButton::Left);
}

void release_at(int x, int y) {
    zelvane::MachineLock lock(m());
    auto& mouse = m().hardware.mouse;
    mouse.x = static_cast<std::int16_t>(x);
    mouse.y = static_cast<std::int16_t>(y);
    mouse.buttons = static_cast<std::uint16_t>(mouse.buttons & ~1u);
    auto& record = mouse.release[0];
    ++record.count;
    record.x = mouse.x;
    record.y = mouse.y;
}

void key(std::uint16_t code) {
    zelvane::push_key(m(), code);
}

int keys_waiting() {
    zelvane::MachineLock lock(m());
    const auto& kb = m().hardware.keyboard;
    return (kb.tail - kb.head + zelvane::kKeyRingWords) % zelvane::kKeyRingWords;
}

int hidden_depth() {
    return -m().hardware.mouse.visible;
}

void play(const Acts& acts, const std::function<void()>& step, const std::function<void()>& other) {
    for (auto [act, at] : acts) {
        switch (act) {
        case Act::Move:
            move(at.first, at.second);
            break;
        case Act::Press:
            press();
            break;
        case Act::Release:
            release();
            break;
        case Act::ReleaseAt:
            release_at(at.first, at.second);
            break;
        case Act::Tap:
            tap();
            break;
        case Act::ResetDriver: {
            REGS regs{};
            int86(0x33, &regs, &regs); // the driver's counts go, as at a program's start (the pointer
                                       // goes to the centre)
            break;
        }
        case Act::Key:
            key(static_cast<std::uint16_t>(at.first));
            break;
        case Act::Other:
            other();
            break;
        case Act::Step:
            step();
            break;
        }
    }
}

void AppTest::SetUp() {
    release();
    move(0, 0);
    { // an empty keyboard buffer for every test
        zelvane::MachineLock lock(m());
        m().hardware.keyboard.head = m().hardware.keyboard.tail = 0;
    }
    app = std::make_unique<MApp>(0);
}

void AppTest::TearDown() {
    app.reset();
}

} // namespace fixture
