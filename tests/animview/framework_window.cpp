// A window built from every control of the framework, for sessions under the test driver:
// a button that prints the field's text and ends, one whose action ends the event loop, a
// label, the text field and the status bar of the window.
//   framework_window           the window and its event loop
//   framework_window --starve  the window, then an allocation that cannot be met
#include "mapp.h"
#include "mbutton.h"
#include "medit.h"
#include "mtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <graphics.h>
#include <new>

namespace {

struct PrintButton : MButton {
    using MButton::MButton;
    int F() override {
        auto* field = static_cast<MEdit*>(MApp::Application->GetObj("E1"));
        std::printf("field: %s\n", field->GetEdit());
        closegraph();
        std::exit(0);
    }
};

struct EndButton : MButton {
    using MButton::MButton;
    int F() override { return 0; } // the loop ends and the application goes with the graphics
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAllocatorCallsHandler = false; // the sanitizer's allocator reports instead
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAllocatorCallsHandler = false;
#else
constexpr bool kAllocatorCallsHandler = true;
#endif
#else
constexpr bool kAllocatorCallsHandler = true;
#endif

[[noreturn]] void starve() {
    if constexpr (kAllocatorCallsHandler) {
        // far more than any machine has: the allocator gives up and calls the new-handler
        volatile std::size_t huge = std::size_t{1} << 46;
        char* p = new char[huge];
        std::printf("allocated %p\n", static_cast<void*>(p));
    }
    std::get_new_handler()();
    std::abort();
}

} // namespace

int main(int argc, char** argv) {
    registerbgidriver(EGAVGA_driver);
    MApp app(0);
    app.Paint("Zelvane\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD"); // Zelvane三维动画
    if (argc > 1 && std::strcmp(argv[1], "--starve") == 0) starve();
    app.Add(*new PrintButton(220, 150, 230, 30, "\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5", "B1",
                             "\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5.FLI", 1));
    app.Add(*new EndButton(220, 230, 230, 30, "\xCD\xCB\xB3\xF6\xB2\xA5\xB7\xC5", "B2",
                           "\xCD\xCB\xB3\xF6\xB2\xA5\xB7\xC5.FLI", 1));
    app.Add(*new MText(150, 205, "T1", "\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE:\n", 0));
    app.Add(*new MEdit(270, 200, 20, TEXT, "3d.FLI", "E1"));
    return app.Process();
}
