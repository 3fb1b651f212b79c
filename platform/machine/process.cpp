// The program's own state beside the machine, kept in one context; a test resets it to what a
// freshly started program has.
#include "process.h"
#include "machine_shared.h"

namespace zelvane {

ProcessContext& process() {
    static ProcessContext context;
    return context;
}

void reset_process_context() {
    release_program_slot();
    close_session_watch();
    process() = ProcessContext{};
}

} // namespace zelvane
