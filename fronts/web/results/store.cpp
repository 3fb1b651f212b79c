// The store's writer: a thread of its own that writes each queued result in its own transaction,
// and every round this server's seats, then reads back the class's.  While the database does
// not answer, results wait in memory (the oldest given up past the bound) and nobody waits for
// the database but this thread.
#include "backend.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <variant>

namespace zelvane::results {

namespace {

using Clock = std::chrono::steady_clock;
using Result = std::variant<LessonRecord, TestRecord>;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool is_postgres(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// An id no other server or seat makes: the database keeps each result once however often it
// was tried (a write whose answer was lost to a dropped connection is tried again).
std::string fresh_id() {
    static std::mutex lock;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard guard(lock);
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

class QueuedStore final : public Store {
  public:
    QueuedStore(std::unique_ptr<Backend> backend, const Options& options, std::string trouble)
        : options_(options), backend_(std::move(backend)), reachable_(trouble.empty()), trouble_(std::move(trouble)) {
        writer_ = std::thread([this] { write_loop(); });
    }

    ~QueuedStore() override {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }

    void add(LessonRecord record) override {
        if (record.id.empty()) record.id = fresh_id();
        queue(std::move(record));
    }
    void add(TestRecord record) override {
        if (record.id.empty()) record.id = fresh_id();
        queue(std::move(record));
    }

    void publish(const std::string& server, std::vector<SeatRecord> seats) override {
        std::lock_guard guard(lock_);
        server_ = server;
        for (SeatRecord& seat : seats)
            seat.server = server;
        published_ = std::move(seats);
    }

    std::vector<SeatRecord> class_seats() const override {
        std::lock_guard guard(lock_);
        return class_;
    }

    bool reachable() const override {
        std::lock_guard guard(lock_);
        return reachable_;
    }
    std::string trouble() const override {
        std::lock_guard guard(lock_);
        return trouble_;
    }
    std::size_t waiting() const override {
        std::lock_guard guard(lock_);
        return waiting_.size() + (writing_ ? 1 : 0);
    }
    std::size_t dropped() const override {
        std::lock_guard guard(lock_);
        return dropped_;
    }

    bool flush(int timeout_ms) override {
        std::unique_lock guard(lock_);
        flush_asked_ = true;
        wake_.notify_all();
        return drained_.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                                 [this] { return waiting_.empty() && !writing_; });
    }

    std::optional<std::vector<LessonRecord>> lessons(std::string* error) override {
        std::lock_guard guard(database_);
        return backend_->lessons(error);
    }
    std::optional<std::vector<TestRecord>> tests(std::string* error) override {
        std::lock_guard guard(database_);
        return backend_->tests(error);
    }

  private:
    void queue(Result result) {
        {
            std::lock_guard guard(lock_);
            waiting_.push_back(std::move(result));
            while (waiting_.size() > options_.most_waiting) {
                waiting_.pop_front();
                ++dropped_;
            }
        }
        wake_.notify_all();
    }

    void note(bool ok, const std::string& why) {
        std::lock_guard guard(lock_);
        reachable_ = ok;
        if (!ok) trouble_ = why;
    }

    // Writes what waits, oldest first, until the queue is empty or the database fails.
    bool write_waiting() {
        for (;;) {
            Result next;
            {
                std::lock_guard guard(lock_);
                if (waiting_.empty()) {
                    drained_.notify_all();
                    return true;
                }
                next = std::move(waiting_.front());
                waiting_.pop_front();
                writing_ = true;
            }
            std::string why;
            bool ok;
            {
                std::lock_guard guard(database_);
                ok = backend_->ready(&why) && std::visit([&](const auto& r) { return backend_->write(r, &why); }, next);
            }
            std::lock_guard guard(lock_);
            writing_ = false;
            if (!ok) {
                waiting_.push_front(std::move(next)); // it keeps its place, ahead of the newer ones
                reachable_ = false;
                trouble_ = why;
                return false;
            }
            reachable_ = true;
        }
    }

    void write_seats() {
        std::string server;
        std::vector<SeatRecord> seats;
        {
            std::lock_guard guard(lock_);
            server = server_;
            seats = published_;
        }
        const std::int64_t now = unix_now();
        for (SeatRecord& seat : seats)
            seat.updated_at = now;
        std::string why;
        std::optional<std::vector<SeatRecord>> read;
        {
            std::lock_guard guard(database_);
            bool ok = backend_->ready(&why);
            // written every round, changed or not: a seat its server stops writing is gone
            if (ok && !server.empty()) ok = backend_->write_seats(server, seats, &why);
            if (ok) read = backend_->seats(now - options_.seat_stale_seconds, &why);
        }
        std::lock_guard guard(lock_);
        reachable_ = read.has_value();
        if (!read) {
            trouble_ = why;
            return;
        }
        class_ = std::move(*read);
    }

    void write_loop() {
        auto next_round = Clock::now();
        for (;;) {
            {
                std::unique_lock guard(lock_);
                // while the database is away, new results wait for the next round instead of a
                // connection tried for each
                wake_.wait_until(guard, next_round,
                                 [this] { return stopping_ || flush_asked_ || (reachable_ && !waiting_.empty()); });
                flush_asked_ = false;
                if (stopping_) break;
            }
            const bool written = write_waiting();
            if (Clock::now() >= next_round) {
                if (written) write_seats();
                next_round = Clock::now() + std::chrono::milliseconds(options_.round_ms);
            }
        }
        // the last results: tried once more, for a moment at most
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < deadline && !write_waiting())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    const Options options_;
    mutable std::mutex lock_; // the queue, the seats and the state words
    std::mutex database_;     // one caller of the backend at a time
    std::condition_variable wake_, drained_;
    std::unique_ptr<Backend> backend_;
    std::deque<Result> waiting_;
    bool writing_ = false, stopping_ = false, flush_asked_ = false;
    bool reachable_;
    std::string trouble_;
    std::size_t dropped_ = 0;
    std::string server_;
    std::vector<SeatRecord> published_, class_;
    std::thread writer_;
};

} // namespace

Store::~Store() = default;

std::unique_ptr<Store> Store::open(const std::string& where, const Options& options, std::string* error) {
    if (is_postgres(where)) {
        auto backend = postgres_backend(where, options.connect_timeout_seconds);
        std::string why;
        if (!backend->ready(&why) && why.empty()) why = "the database does not answer";
        return std::make_unique<QueuedStore>(std::move(backend), options, why);
    }
    auto backend = sqlite_backend(where, error);
    if (!backend) return nullptr;
    return std::make_unique<QueuedStore>(std::move(backend), options, std::string());
}

} // namespace zelvane::results
