// A PostgreSQL server of the test's own: Debian's binaries, initdb into a fresh folder, listening
// on a free loopback port only, stopped and removed with the test.  As root, the server runs as
// the postgres user (initdb refuses root).
#pragma once
#include <memory>
#include <string>

namespace results_test {

class PostgresServer {
  public:
    // Null with why when there is no PostgreSQL to start.
    static std::unique_ptr<PostgresServer> start(std::string* why);
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;
    ~PostgresServer();

    // The address the store is given.
    std::string uri() const;
    bool stop();
    bool start_again();

  private:
    PostgresServer() = default;
    bool pg_ctl(const std::string& action);

    std::string bin_, dir_, user_;
    int port_ = 0;
};

} // namespace results_test
