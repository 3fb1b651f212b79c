// The room's scale curve: a number of learners with sound on, all opening their page at once,
// resting at the menu with its song, then turning the demonstration's pages.
#pragma once
#include <string>
#include <vector>

namespace zelvane::web::bench {

struct CurvePoint {
    int learners = 0, whole = 0;            // learners, and those whose every step held
    double first_median = 0, first_p90 = 0; // ms, from the socket's opening to its first picture
    double turn_median = 0, turn_p99 = 0;   // ms, from a click to the picture of the next page
    double cpu_per_learner = 0;             // % of a core, the server and the sessions, at the menu
    double busiest_thread = 0;              // % of a core, the server's busiest thread, at the menu
    double bytes_per_learner = 0;           // B/s received by each page at the menu
    double memory_per_learner = 0;          // MiB, beyond the empty server's
};

// One room: `server` started with --sessions `learners` and `extra` arguments.
CurvePoint curve_point(const std::string& server, const std::vector<std::string>& extra, int learners,
                       double rest_seconds, int turns);

} // namespace zelvane::web::bench
