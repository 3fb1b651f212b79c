// The machine: the "hardware" every program of a session shares, kept in one shared-memory
// block (a memfd) as a PC keeps its video memory, mouse driver and keyboard buffer while
// programs come and go.  The first program (or the test driver) creates it; children find it
// through the descriptor named in ZELVANE_MACHINE_FD and attach.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <pthread.h>
#include <string>

#include "zelvane/progress.h"
#include "zelvane/sound_card.h"

namespace zelvane {

inline constexpr std::uint32_t kMachineMagic = 0x5A4D4331; // "ZMC1"
inline constexpr const char* kMachineFdVariable = "ZELVANE_MACHINE_FD";
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kVideoBytes = kScreenWidth * kScreenHeight;
inline constexpr int kMaxPrograms = 16;
inline constexpr int kKeyRingWords = 16; // holds 15 keys

enum class VideoMode : std::uint8_t { Text = 0x03, Vga16 = 0x12, Vga256 = 0x13 };

struct Video {
    std::atomic<std::uint32_t> generation;            // bumped by every change of memory, palette, DAC or mode
    std::uint8_t mode;                                // 0x03, 0x12 or 0x13
    std::array<std::uint8_t, 16> palette;             // attribute registers: a 6-bit DAC index per colour
    std::array<std::array<std::uint8_t, 3>, 256> dac; // 6-bit red, green, blue
    std::uint8_t gc_index;                            // graphics controller: selected register
    std::uint8_t gc_mode;                             // register 5: write mode in bits 0-1
    std::uint8_t gc_bitmask;                          // register 8
    std::array<std::uint8_t, 8> latches;              // the eight pixels of the byte last read
    // A program's switch into a graphics mode holds the picture on show (no generation bump, so no
    // front shows the cleared screen) until that program has drawn and looks for input, delays,
    // switches to text or ends; at most kPictureHoldMs.  0: nothing held.
    std::atomic<std::int32_t> held_by;       // the pid of the program that holds it
    std::atomic<std::int64_t> held_since_ms; // CLOCK_MONOTONIC, when the hold began
    // One colour index per pixel, row after row; mode 13h uses the first 320 x 200 bytes.
    std::array<std::uint8_t, kVideoBytes> memory;
};

struct MouseShape {
    std::array<std::uint16_t, 16> screen_mask; // ANDed with the screen, bit 15 leftmost
    std::array<std::uint16_t, 16> cursor_mask; // then XORed onto it
    std::int16_t hot_x, hot_y;
};

struct ButtonRecord {
    std::uint16_t count; // presses (or releases) since the last query
    std::int16_t x, y;   // where the last one happened; (0, 0) until one is recorded
};

struct MouseDriver {
    std::uint8_t present;  // 0: the machine has no mouse driver (reset answers 0)
    std::int16_t x, y;     // pointer position in screen pixels, inside the limits
    std::uint16_t buttons; // bit 0 left, bit 1 right, bit 2 middle
    std::array<ButtonRecord, 3> press, release;
    std::int16_t visible; // show/hide counter: the pointer shows at 0, hidden below
    std::int16_t min_x, max_x, min_y, max_y;
    MouseShape shape;
    std::int16_t mickeys_x, mickeys_y; // function 0Fh's ratio: kept, never applied
};

struct Keyboard {
    std::array<std::uint16_t, kKeyRingWords> ring; // scan code << 8 | character
    std::uint8_t head, tail;                       // empty when equal; full at 15 keys
    std::uint8_t shift_flags;
};

enum class ProgramState : std::uint8_t {
    Free = 0,
    Running,      // busy: drawing, computing, delaying
    WaitingInput, // asleep in a poll that saw nothing new
    WaitingChild, // in run_command, waiting for child_pid
};

struct ProgramSlot {
    std::atomic<std::int32_t> pid;
    std::atomic<ProgramState> state;
    std::atomic<std::int32_t> child_pid;
    char name[32];
};

// The PC itself: what a program of the time found in the machine and left there for the next
// one (sound devices belong here too).
struct Hardware {
    std::uint8_t has_vga;                 // 0: initgraph fails as with no VGA card
    std::atomic<std::uint32_t> power;     // 1 on; 0 off: every program ends at its next poll
    std::atomic<std::int32_t> time_scale; // 1 real time; 0 delays and pacing return at once
    Video video;
    MouseDriver mouse;
    Keyboard keyboard;
    SoundCard sound;         // its chip state outlives the programs that write to it
    ProgressDevice progress; // ours: where the learner is, for the fronts
};

// The session's bookkeeping beside the hardware: which programs run and what they wait for,
// the input they have been seen to read, and the processes the session lives and dies with.
struct SessionState {
    std::atomic<std::uint32_t> input_seq;       // futex word: bumped by every input and by power off
    std::atomic<std::uint32_t> input_seen;      // the newest input_seq a program's poll has seen
    std::atomic<std::uint32_t> mouse_seen;      // the same, for mouse queries only (3, 5 and 6)
    std::atomic<std::int32_t> creator_pid;      // the process that made the machine: the session ends with it
    std::atomic<std::int32_t> display_pid;      // the window, while it runs
    std::atomic<std::uint32_t> display_waiting; // how many watchers sleep until the screen changes
    std::array<ProgramSlot, kMaxPrograms> programs;
};

// What only the benchmarks read.
struct BenchProbes {
    std::atomic<std::uint32_t> presented_generation; // the video generation the window last showed
};

struct Machine {
    std::uint32_t magic;
    std::uint32_t size;
    pthread_mutex_t lock; // guards the mouse and the keyboard; robust: outlives a holder that dies
    Hardware hardware;
    SessionState session;
    BenchProbes probes;
};

struct MachineOptions {
    bool mouse = true;
    bool vga = true;
    int time_scale = 1;
    bool start_display = true; // start zelvane-display when a display is available
};

// A machine mapped into this process: owns the mapping and, for the creator, the descriptor.
class MachineMapping {
  public:
    MachineMapping() = default;
    MachineMapping(int fd, Machine* machine) : fd_(fd), machine_(machine) {}
    MachineMapping(MachineMapping&& other) noexcept;
    MachineMapping& operator=(MachineMapping&& other) noexcept;
    MachineMapping(const MachineMapping&) = delete;
    MachineMapping& operator=(const MachineMapping&) = delete;
    ~MachineMapping();

    Machine* get() const { return machine_; }
    Machine* operator->() const { return machine_; }
    int fd() const { return fd_; }
    explicit operator bool() const { return machine_ != nullptr; }
    // Hands the mapping and the descriptor over to the process's lifetime (they stay valid
    // until it ends, for code that runs at exit) and returns the machine.
    Machine* release();

  private:
    int fd_ = -1;
    Machine* machine_ = nullptr;
};

// Creates a fresh machine with the VGA's power-on state; the descriptor is inheritable.
std::optional<MachineMapping> create_machine(const MachineOptions& options, std::string* error = nullptr);
// Maps the machine behind a descriptor (checks magic and size).
std::optional<MachineMapping> attach_machine(int fd, std::string* error = nullptr);

// The machine of this process: attaches to the one named in the environment, or creates one
// (and starts the display when one is available).  Never null; a failure ends the program with
// a message.
Machine& machine();
// The machine if this process already has one, else null (never creates).
Machine* machine_if_any();
// Test hook: make this process use the given machine from now on (the mapping stays owned by the caller).
void use_machine(Machine* machine);
// Test hook: this process forgets what it keeps for itself (the machine in use, its slot, the
// pacing of its polls, far pointers, the random generator, the graphics library's state) and
// starts again as a freshly started program would.
void reset_process_context();

// Called by every poll of input (mouse query, keyboard peek) before it reads the state: ends
// the program when the power is off and, after a run of polls that saw nothing new (no input
// and no drawing), paces them: the program is marked WaitingInput and naps on the machine's
// futex until input arrives or its share of time has passed.  Returns the input sequence
// number that the state about to be read includes.
enum class PollKind { Keyboard, Mouse };
std::uint32_t input_poll();
// Called by the poll once it has read the state: a program has now seen input up to seq
// (input_seen, and mouse_seen for mouse queries), so the driver may go on to the next input.
void input_read(PollKind kind, std::uint32_t seq);
// Sleeps until input_seq differs from seen_seq, the power goes off (the program then ends) or
// timeout_ms pass; the program counts as WaitingInput meanwhile.  Used by the waiting key read.
void wait_for_input(std::uint32_t seen_seq, int timeout_ms);
// Marks this program busy again (any drawing or real work after an idle wait).
void program_busy();
// Ends the program (exit status 0) when the machine's power is off.
void check_power();

// This program's slot: registered by machine() when it creates or attaches to the machine,
// freed when the program exits.  Null when the process has no slot (a test that only uses a
// machine, or every slot taken).
ProgramSlot* program_slot();
// Sets this program's state (no effect without a slot); child_pid goes with WaitingChild.
void set_program_state(ProgramState state, std::int32_t child_pid = 0);

// The picture hold of a mode switch (see Video::held_by): begun by the BIOS mode set of a
// program of the session, given up by that program's polls, delays, text mode and exit.  Whether
// it still holds (false once kPictureHoldMs have passed, whoever holds it).
inline constexpr int kPictureHoldMs = 250;
void hold_picture(Machine& m);
void release_picture(Machine& m);
bool picture_held(Machine& m);

// Bumps the generation counter after a change of video state (or of the pointer's look), so the
// display redraws; wakes the window when it sleeps waiting for such a change.
void wake_display(Machine& m);
inline void video_changed(Machine& m) {
    if (m.hardware.video.held_by.load(std::memory_order_acquire) != 0 && picture_held(m)) return;
    m.hardware.video.generation.fetch_add(1, std::memory_order_seq_cst);
    if (m.session.display_waiting.load(std::memory_order_seq_cst)) wake_display(m);
}
// The window's side: sleeps until the video generation differs from `seen` or timeout_ms pass;
// returns the generation then.
std::uint32_t wait_video_change(Machine& m, std::uint32_t seen, int timeout_ms);

// Short critical sections on the mouse and keyboard state, shared between processes.  When the
// holder died inside one, the next taker finds the state as it was left, puts the mouse and the
// keyboard back into a state a program can read, and goes on.
class MachineLock {
  public:
    explicit MachineLock(Machine& m);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

  private:
    Machine& m_;
};

// Wakes every program sleeping in input_poll (after input was injected or the power went off).
void wake_programs(Machine& m);
// Switches the machine off: every attached program ends at its next poll or delay.
void power_off(Machine& m);

} // namespace zelvane
