// zelvane-web: the courseware in a browser tab.  Serves the page and runs a session (a machine,
// a working directory, the launcher) for every tab that opens it.
#include <boost/asio/io_context.hpp>
#include <boost/system/system_error.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arrivals.h"
#include "data_check.h"
#include "check.h"
#include "machine_share.h"
#include "page.h"
#include "server.h"
#include "session_root.h"
#include "results_keeper.h"
#include "teacher_key.h"
#include "tls_door.h"

namespace {

namespace fs = std::filesystem;

// Turns the command line into one ServerOptions, fills in what was not given, and runs the server
// on the main thread until its io_context stops. Single values are checked as they are parsed;
// what depends on several options or on the machine is settled after the loop, since options may
// come in any order. The results keeper and the sessions' folder are made outside the block that
// holds the server, so they outlive it. Refused options and unusable data end with status 2, a
// failed sessions' folder or a Boost system error with 1.
constexpr const char* kUsage =
    "usage: zelvane-web [--listen ADDR:PORT] [--data DIR] [--sessions N] [--idle-minutes M] [--name NAME]\n"
    "                   [--idle-seconds S] [--hold-seconds S] [--drain-seconds S] [--names optional|required]\n"
    "                   [--teacher-key-file FILE] [--admin-listen ADDR:PORT] [--results FILE|postgresql://...]\n"
    "                   [--host NAME ...] [--cpu-percent P] [--speed fast|real] [--tls-cert FILE --tls-key FILE]\n"
    "                   [--net-threads N]\n"
    "       zelvane-web --check URL\n"
    "  --listen        where to listen (default 127.0.0.1:8080; port 0 takes a free one)\n"
    "  --data          the courseware's data folder (default: the run directory or the\n"
    "                  installed data folder beside this program)\n"
    "  --sessions      learners at once (default: 8 per core and at most one per 64 MiB of free memory,\n"
    "                  as the CPU affinity and the cgroup's CPU quota and memory limit allow)\n"
    "  --idle-minutes  a session without input for this long ends (default 30)\n"
    "  --idle-seconds  the same in seconds, for a shorter limit (1 to 86400)\n"
    "  --name          this server's name behind a balancer (default: the host's name)\n"
    "  --hold-seconds  a session whose connection dropped waits this long for its page (default 60)\n"
    "  --names         whether a learner must give a name (default optional: the page asks once)\n"
    "  --teacher-key-file  the key to the teacher's page, in a file only its owner may read\n"
    "                  (mode 0600); without it the server makes one and prints the address once\n"
    "  --admin-listen  /status and /metrics on this address alone, not on the learners' port\n"
    "  --results       keep the class's results: a SQLite file (made when missing), or a PostgreSQL\n"
    "                  database that several servers of one class share\n"
    "  --host          a name the pages reach this server by (repeatable); other names are refused,\n"
    "                  addresses and localhost always answer (default on loopback: those alone;\n"
    "                  elsewhere without --host: any name)\n"
    "  --drain-seconds on SIGTERM the running sessions go on this long at most (default 600; 0: end\n"
    "                  at once); nobody new comes in, and a second SIGTERM ends them now\n"
    "  --check URL     ask URL once and end: status 0 when it answers 200 (a container's health check)\n"
    "  --cpu-percent   a session's share of one core; one that uses more over a second is paused\n"
    "                  for what it took beyond it (5 to 1600, default 100)\n"
    "  --speed         real (default), or fast: the sessions' delays and pacing return at once (for tests)\n"
    "  --tls-cert      the learners' port speaks HTTPS with this certificate (PEM, the chain after it),\n"
    "  --tls-key       and this private key (PEM); browsers give sound only to https pages from other hosts\n"
    "  --net-threads   threads that serve the sessions' pages (1 to 256, default: one per core)\n";

// The options that set a time: the range each takes, in its own unit, and what it sets.
struct TimeOption {
    // low and high are compared with the number as typed, before unit_seconds multiplies it. low
    // must not be negative, because whole() answers -1 for a refused value.
    long low, high, unit_seconds;
    // A pointer to member, so that one branch of the parser can set whichever duration the table
    // names.
    std::chrono::seconds zelvane::web::ServerOptions::*field;
};
// Both idle options set idle_limit, so the later one on the command line wins. --idle-minutes 30
// stores 30 * 60 = 1800 seconds, and its top of 1440 minutes equals the 86400 of --idle-seconds.
const std::map<std::string, TimeOption> kTimeOptions = {
    {"--idle-minutes", {1, 24 * 60, 60, &zelvane::web::ServerOptions::idle_limit}},
    {"--idle-seconds", {1, 24 * 60 * 60, 1, &zelvane::web::ServerOptions::idle_limit}},
    {"--hold-seconds", {1, 3600, 1, &zelvane::web::ServerOptions::hold}},
    {"--drain-seconds", {0, 24 * 60 * 60, 1, &zelvane::web::ServerOptions::drain}},
};

// A whole number in [low, high], or -1.
long whole(const std::string& text, long low, long high) {
    // Nine digits at most keep the value below 2^31, so stol cannot overflow even where long has
    // 32 bits. Accepting digits alone also refuses signs, spaces and trailing text: "+5", " 5" and
    // "5s" all give -1, while "007" gives 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    const long value = std::stol(text);
    return value < low || value > high ? -1 : value;
}

// Works on the text of the address without resolving it. main asks it twice: about the address as
// configured, to choose the host names, and about the address the server reports, to choose the
// warnings.
bool loopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

// A name a balancer may route by: letters, digits, '-', '_' and '.'.
bool good_name(const std::string& name) {
    // The 63 character limit and the plain alphabet apply to --name and to the machine's own host
    // name alike; an empty name fails, which main uses when gethostname gives nothing.
    return !name.empty() && name.size() <= 63 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") ==
               std::string::npos;
}

// The folder of the running binary, taken from the kernel's link and not from argv[0], which may
// be a bare name found through PATH.
fs::path self_directory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An unreadable link gives an empty path; default_data then looks for its files relative to
    // the current directory.
    return ec ? fs::path() : exe.parent_path();
}

// The run directory holds the programs and the data side by side; an installed tree keeps the
// data in share/zelvane beside bin/ (or beside libexec/, when the programs are in libexec/zelvane).
fs::path default_data(const fs::path& programs) {
    // The error code overload keeps exists() from throwing: a folder that cannot be looked into
    // counts as one without the file.
    std::error_code ec;
    if (fs::exists(programs / "hzk16", ec)) return programs;
    // For programs in /usr/bin the first prefix is /usr and finds /usr/share/zelvane. For
    // /usr/libexec/zelvane the first prefix is /usr/libexec, and the second, /usr, finds the same
    // folder.
    for (const fs::path& prefix : {programs.parent_path(), programs.parent_path().parent_path()}) {
        const fs::path installed = prefix / "share" / "zelvane";
        if (fs::exists(installed / "hzk16", ec)) return installed;
    }
    // Nothing was found, but a path is still returned: main checks for hzk16 again and names this
    // folder in its error.
    return programs;
}

// An empty TMPDIR counts as unset, since an empty path would put the sessions' folder in the
// current directory.
fs::path temp_base() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
}

} // namespace

int main(int argc, char** argv) {
    using namespace zelvane::web;
    // Taken before any option is parsed and only with exactly one argument after it, so a health
    // check opens no server. With any other count --check reaches the unknown option message.
    if (argc == 3 && std::string(argv[1]) == "--check") return check_url(argv[2]);
    ServerOptions options;
    std::vector<std::string> hosts;
    std::string data, key_file, results_at, tls_cert, tls_key;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // An option that needs a value but stands last fails the i + 1 < argc test and falls
        // through to the unknown option branch. A new option with a value needs its word here as
        // well as a branch below.
        if ((word == "--listen" || word == "--data" || word == "--sessions" || word == "--name" || word == "--names" ||
             word == "--teacher-key-file" || word == "--admin-listen" || word == "--results" ||
             kTimeOptions.count(word) || word == "--host" || word == "--cpu-percent" || word == "--speed" ||
             word == "--tls-cert" || word == "--tls-key" || word == "--net-threads") &&
            i + 1 < argc) {
            // Steps over the value, so that the loop does not read it as an option. A value may
            // therefore begin with a dash.
            const std::string value = argv[++i];
            if (word == "--data") {
                data = value;
            } else if (word == "--tls-cert") {
                tls_cert = value;
            } else if (word == "--tls-key") {
                tls_key = value;
            } else if (word == "--sessions") {
                // The range starts at 1 because 0 seats means "not given" further down, where the
                // number is then measured from the machine.
                options.seats = static_cast<int>(whole(value, 1, 100000));
                if (options.seats < 0) {
                    std::fprintf(stderr, "zelvane-web: --sessions wants a number from 1, not %s\n", value.c_str());
                    return 2;
                }
            } else if (const auto time = kTimeOptions.find(word); time != kTimeOptions.end()) {
                // The entry supplies both the range and the words of the error, so a new time
                // option needs no code here, only a line in the table.
                const TimeOption& o = time->second;
                const long amount = whole(value, o.low, o.high);
                if (amount < 0) {
                    std::fprintf(stderr, "zelvane-web: %s wants %ld to %ld, not %s\n", word.c_str(), o.low, o.high,
                                 value.c_str());
                    return 2;
                }
                options.*o.field = std::chrono::seconds(amount * o.unit_seconds);
            } else if (word == "--host") {
                // An empty result stands for a refused name; the accepted form is what gets
                // stored, not the text as typed.
                const std::string name = host_name_argument(value);
                if (name.empty()) {
                    std::fprintf(stderr, "zelvane-web: --host wants a name such as classroom.example.org, not %s\n",
                                 value.c_str());
                    return 2;
                }
                hosts.push_back(name);
            } else if (word == "--cpu-percent") {
                const long percent = whole(value, 5, 1600);
                if (percent < 0) {
                    std::fprintf(stderr, "zelvane-web: --cpu-percent wants 5 to 1600, not %s\n", value.c_str());
                    return 2;
                }
                // Stored as a fraction of one core: 150 becomes 1.5, the smallest accepted value,
                // 5, becomes 0.05.
                options.place.limits.cpu_share = static_cast<double>(percent) / 100.0;
            } else if (word == "--speed") {
                if (value != "fast" && value != "real") {
                    std::fprintf(stderr, "zelvane-web: --speed is fast or real, not %s\n", value.c_str());
                    return 2;
                }
                // The scale is 0 for fast and 1 for real.
                options.place.time_scale = value == "fast" ? 0 : 1;
            } else if (word == "--net-threads") {
                options.net_threads = static_cast<int>(whole(value, 1, 256));
                if (options.net_threads < 0) {
                    std::fprintf(stderr, "zelvane-web: --net-threads wants 1 to 256, not %s\n", value.c_str());
                    return 2;
                }
            } else if (word == "--names") {
                if (value != "optional" && value != "required") {
                    std::fprintf(stderr, "zelvane-web: --names wants optional or required, not %s\n", value.c_str());
                    return 2;
                }
                options.names_required = value == "required";
            } else if (word == "--teacher-key-file") {
                std::string error;
                // The file is read during parsing, so a key that cannot be used ends the program
                // before anything is started.
                const auto key = read_teacher_key(value, &error);
                if (!key) {
                    std::fprintf(stderr, "zelvane-web: --teacher-key-file: %s\n", error.c_str());
                    return 2;
                }
                options.teacher_key = *key;
                // Remembered beside the key so that the start message can name the file instead of
                // printing the key itself.
                key_file = value;
            } else if (word == "--results") {
                // Only noted here: opening the results needs the server's name, which may come
                // later on the command line or from the host.
                results_at = value;
            } else if (word == "--admin-listen") {
                if (!parse_listen(value, options.admin_address, options.admin_port)) {
                    std::fprintf(stderr, "zelvane-web: --admin-listen wants ADDR:PORT, not %s\n", value.c_str());
                    return 2;
                }
            } else if (word == "--name") {
                if (!good_name(value)) {
                    std::fprintf(stderr, "zelvane-web: --name wants letters, digits, '-', '_', '.', not %s\n",
                                 value.c_str());
                    return 2;
                }
                options.name = value;
            } else if (!parse_listen(value, options.address, options.port)) {
                // The last branch serves --listen by elimination. A word added to the list above
                // without its own branch would end up here and be parsed as an address.
                std::fprintf(stderr, "zelvane-web: --listen wants ADDR:PORT, not %s\n%s", value.c_str(), kUsage);
                return 2;
            }
        } else if (word == "-h" || word == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "zelvane-web: unknown option %s\n%s", word.c_str(), kUsage);
            return 2;
        }
    }
    // True when exactly one of the two was given; the loop cannot tell, as the other may still
    // follow.
    if (tls_cert.empty() != tls_key.empty()) {
        std::fprintf(stderr, "zelvane-web: --tls-cert and --tls-key go together (the certificate and its key)\n");
        return 2;
    }
    if (!tls_cert.empty()) {
        std::string error;
        // load_tls reports through error and gives a null result on failure, which ends the
        // program here: a server asked for HTTPS does not fall back to plain HTTP.
        options.tls = load_tls(tls_cert, tls_key, &error);
        if (!options.tls) {
            std::fprintf(stderr, "zelvane-web: no HTTPS: %s\n", error.c_str());
            return 2;
        }
    }
    // With names given, or on a loopback address, the list replaces the default. Otherwise
    // options.hosts keeps its default, which the start message below asks about through any().
    if (!hosts.empty() || loopback(options.address)) options.hosts = HostNames(hosts);
    options.descriptors = raise_descriptor_limit(); // each connection is one; a room needs many
    // Runs after parsing so that a key from a file is kept; a made key lasts as long as this
    // process.
    if (options.teacher_key.empty()) options.teacher_key = new_token();
    if (options.name.empty()) {
        // Zeroed, and one byte held back in the call, so the text stays terminated even if
        // gethostname cuts a long name short or fails. A failure leaves it empty, good_name
        // refuses it, and the name becomes "zelvane".
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        options.name = good_name(host) ? host : "zelvane";
    }
    // Owned here while options carries a plain pointer to it. It is declared before the server,
    // which lives in the try block, so the server is destroyed first.
    std::unique_ptr<ResultsKeeper> results;
    if (!results_at.empty()) {
        std::string error;
        // Needs options.name settled, so this must stay below the host name default.
        results = open_results(results_at, options.name, &error);
        if (!results) {
            std::fprintf(stderr, "zelvane-web: --results: %s\n", error.c_str());
            return 2;
        }
        options.results = results.get();
    }
    const fs::path programs = self_directory();
    options.place.programs_dir = programs;
    // A relative --data is fixed against the directory the server was started in, so the path
    // still holds for a reader with another working directory.
    options.place.data_dir = data.empty() ? default_data(programs) : fs::absolute(data);
    std::error_code ec;
    // The same marker file that default_data looks for, tested again because --data bypasses that
    // search.
    if (!fs::exists(options.place.data_dir / "hzk16", ec)) {
        std::fprintf(stderr, "zelvane-web: %s holds no courseware (no hzk16); name it with --data\n",
                     options.place.data_dir.c_str());
        return 2;
    }
    // Existing is not enough: the files must also be readable, and the first check cannot tell. An
    // empty answer means no complaint.
    if (const std::string unreadable = unreadable_data(options.place.data_dir); !unreadable.empty()) {
        std::fprintf(stderr, "zelvane-web: the courseware cannot be read (%s); the sessions would show nothing\n",
                     unreadable.c_str());
        return 2;
    }
    std::string why;
    // An empty path signals failure, with the reason in why. root must live until main returns,
    // because its folder goes with it.
    const SessionRoot root = SessionRoot::make(temp_base(), &why);
    if (root.path().empty()) {
        std::fprintf(stderr, "zelvane-web: %s\n", why.c_str());
        return 1;
    }
    options.place.temp_root = root.path();
    std::string seats_from = "--sessions";
    // Still 0 when --sessions was not given. seats_from then changes too, so that the start
    // message explains where the number came from.
    if (options.seats == 0) {
        const MachineShare share = measure_share("/", affinity_cores());
        options.seats = seats_for(share);
        seats_from = "8 a core and one a 64 MiB free, for " + describe(share);
    }

    // Programs whose launcher ended before them come to us, so we reap them and see them gone.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Without this, a write to a pipe or socket whose other end has closed would kill the whole
    // process and every session in it; ignored, the write fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int status = 0;
    try {
        // made before the server's io_context and gone after it: what that context still holds of a
        // session (its timers, its socket) belongs to a network thread's context
        NetThreads nets(options.net_threads);
        // The hint of 1 tells Asio that a single thread runs this context: the main thread, in
        // io.run() below.
        boost::asio::io_context io(1);
        Server server(io, nets, options);
        server.start();
        // Asked of the server and not taken from options, because with port 0 the system picks the
        // port and the printed address must show the real one.
        const auto endpoint = server.endpoint();
        // An IPv6 address needs brackets in a URL, to part its colons from the port's: [::1]:8080.
        const std::string host =
            endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]" : endpoint.address().to_string();
        const char* scheme = options.tls ? "https" : "http";
        std::printf("zelvane-web: open %s://%s:%u/ in a browser (courseware from %s)\n", scheme, host.c_str(),
                    static_cast<unsigned>(endpoint.port()), options.place.data_dir.c_str());
        // Whole minutes are told as minutes, the rest as seconds: 1800 gives "30 minutes", 90
        // gives "90 seconds".
        const long idle = static_cast<long>(options.idle_limit.count());
        const std::string idle_text =
            idle % 60 == 0 ? std::to_string(idle / 60) + " minutes" : std::to_string(idle) + " seconds";
        std::printf("zelvane-web: %d seats (%s), %d network threads\n", server.seats(), seats_from.c_str(),
                    nets.size());
        const std::string drain_text =
            options.drain.count() == 0 ? "SIGTERM ends every session at once"
                                       : "SIGTERM drains for at most " + std::to_string(options.drain.count()) + " s";
        std::printf("zelvane-web: sessions idle for %s end, %s, server name %s\n", idle_text.c_str(),
                    drain_text.c_str(), options.name.c_str());
        if (options.hosts.any())
            std::printf("zelvane-web: answering to any host name; --host NAME keeps other websites' pages out\n");
        if (!loopback(endpoint.address().to_string()) && !options.tls)
            std::printf("zelvane-web: over plain http:// from another machine the page is not a secure context: "
                        "browsers give it no AudioWorklet (it plays through plain audio buffers, later and "
                        "coarser) and some give it no sound; serve it over https (deploy/, docs/deploy.md)\n");
        if (!find_page_file("/chip.wasm"))
            std::printf("zelvane-web: the page's own FM chip was not built (see the build's log): every page "
                        "hears the sound rendered here, about 20 KB/s and a share of a core per learner\n");
        // the key is told here once, to whoever started the server, and never in the log
        if (key_file.empty())
            std::printf("zelvane-web: the teacher's page (give it to the teacher alone): %s://%s:%u/teacher?key=%s\n",
                        scheme, host.c_str(), static_cast<unsigned>(endpoint.port()), options.teacher_key.c_str());
        else
            std::printf("zelvane-web: the teacher's page: %s://%s:%u/teacher?key= and the key in %s\n", scheme,
                        host.c_str(), static_cast<unsigned>(endpoint.port()), key_file.c_str());
        if (const auto admin = server.admin_endpoint())
            std::printf("zelvane-web: status and metrics on http://%s:%u/status\n",
                        admin->address().to_string().c_str(), static_cast<unsigned>(admin->port()));
        if (!loopback(endpoint.address().to_string()))
            std::printf("zelvane-web: listening on %s: reachable by other machines on the network\n", host.c_str());
        // stdout is block buffered when it goes to a file or a pipe, and run() blocks for the
        // server's life, so without the flush a log would not show these lines.
        std::fflush(stdout);
        io.run();
    } catch (const boost::system::system_error& e) {
        // Shows the configured address, since server and endpoint are out of scope here. By now
        // the server, its context and the network threads have been unwound.
        std::fprintf(stderr, "zelvane-web: %s:%u: %s\n", options.address.c_str(), static_cast<unsigned>(options.port),
                     e.what());
        status = 1;
    }
    return status; // the sessions' folder goes with root
}
