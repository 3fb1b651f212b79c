// Any bytes as one message of a page, parsed as the server parses it; what parses is put into a
// machine as the learner's input.  Nothing may read past the message or put the pointer off the
// screen.
#include <cstddef>
#include <cstdint>

#include "fuzz_screen.h"
#include "messages.h"
#include "zelvane/input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto message = zelvane::web::parse_message({data, size});
    if (!message) return 0;
    zelvane::web::apply(fuzz::screen(), *message);
    return 0;
}
