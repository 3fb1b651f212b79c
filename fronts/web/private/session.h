// One learner's session: a machine of its own, a working directory of its own under the
// server's temporary root (the courseware's files reached through read-only links, whatever the
// programs write kept there), and the launcher started in it, leader of the session's own
// process group.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "session_limits.h"
#include "zelvane/machine.h"

namespace zelvane::web {

struct SessionPlace {
    std::filesystem::path programs_dir; // where the launcher and its programs are
    std::filesystem::path data_dir;     // the courseware's data files (the run directory holds both)
    std::filesystem::path temp_root;    // the sessions' directories are made here
    std::string launcher = "tutorix";
    SessionLimits limits;
    int time_scale = 1; // the machines' clock: 1 real time; 0 delays and pacing return at once (tests)
};

class Session {
  public:
    // Makes the directory and the machine and starts the launcher with the given arguments.
    static std::unique_ptr<Session> start(const SessionPlace& place, const std::vector<std::string>& arguments,
                                          std::string* error);
    // Ends what is left at once (the group killed, the directory removed).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Machine& machine() { return *mapping_.get(); }
    pid_t leader() const { return leader_; }
    const std::filesystem::path& dir() const { return dir_; }

    // The machine off: every program of the session ends at its next poll or delay.
    void power_off();
    // True once no process of the session's group is left, not even one waiting to be reaped.
    bool processes_gone() const;
    // Pauses the group (for the rest of a second it has used more than its share) and lets it go on.
    void pause_processes();
    void resume_processes();
    // Kills whatever of the group is left.
    void kill_processes();
    // Removes the working directory (links, never what they point to); true once it is gone.
    bool remove_dir();

  private:
    Session(MachineMapping mapping, std::filesystem::path dir) : mapping_(std::move(mapping)), dir_(std::move(dir)) {}

    MachineMapping mapping_;
    std::filesystem::path dir_;
    pid_t leader_ = -1;
};

// Reaps every child that has ended without blocking; calls ended(pid, status) for each.
template <class Ended> void reap_children(Ended&& ended);

} // namespace zelvane::web

#include <sys/wait.h>

template <class Ended> void zelvane::web::reap_children(Ended&& ended) {
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
        ended(pid, status);
}
