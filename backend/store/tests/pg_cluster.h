#pragma once
// A throwaway PostgreSQL cluster for tests: initdb into a temporary folder, a server on a free
// loopback port. Under ctest one cluster serves the whole run: chess-test-pg-cluster starts it
// before the first test that needs it and stops it after the last, and the tests find it
// through the handle file it writes. A test program run by hand starts a cluster of its own,
// torn down when the program ends. PostgreSQL refuses to run as root, so as root the cluster
// belongs to "nobody" and its programs run through runuser. Any failure throws with the
// reason; nothing is skipped.

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/process.h"

namespace chess::test {

// A loopback port that was free a moment ago.
inline int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no free loopback port");
    }
    const int port = ntohs(address.sin_port);
    close(fd);
    return port;
}

class PgCluster {
  public:
    // Where chess-test-pg-cluster leaves the run's cluster (its folder and port).
    static std::string RunHandle() { return std::string(CHESS_BINARY_DIR) + "/testing/pg-cluster"; }

    // The run's cluster when there is one, else one for this program, started at first use.
    static PgCluster& Shared() {
        static PgCluster cluster = [] {
            if (auto run = Attach(RunHandle()))
                return std::move(*run);
            return Start();
        }();
        return cluster;
    }

    // A new cluster, stopped with this object unless it is kept running by Detach.
    static PgCluster Start() {
        PgCluster cluster;
        cluster.Create();
        return cluster;
    }

    // The cluster a handle file names, when it answers.
    static std::optional<PgCluster> Attach(const std::string& handle) {
        std::ifstream in(handle);
        PgCluster cluster;
        if (!(in >> cluster.dir_ >> cluster.port_) || !std::filesystem::exists(cluster.dir_))
            return std::nullopt;
        cluster.owned_ = false;
        PGconn* conn = PQconnectdb(cluster.Url("postgres").c_str());
        const bool answers = PQstatus(conn) == CONNECTION_OK;
        PQfinish(conn);
        if (!answers)
            return std::nullopt;
        return cluster;
    }

    // Leaves the cluster running when this object ends, named by a handle file.
    void Detach(const std::string& handle) {
        std::filesystem::create_directories(std::filesystem::path(handle).parent_path());
        std::ofstream(handle) << dir_ << " " << port_ << "\n";
        owned_ = false;
    }

    // Stops the cluster a handle file names and removes it with the handle.
    static void Stop(const std::string& handle) {
        std::ifstream in(handle);
        PgCluster cluster;
        if (in >> cluster.dir_ >> cluster.port_)
            cluster.owned_ = true;  // this object's end stops and removes it
        std::filesystem::remove(handle);
    }

    PgCluster(PgCluster&& other) noexcept { *this = std::move(other); }
    PgCluster& operator=(PgCluster&& other) noexcept {
        bin_ = std::move(other.bin_);
        dir_ = std::move(other.dir_);
        runAs_ = std::move(other.runAs_);
        port_ = other.port_;
        owned_ = other.owned_;
        other.owned_ = false;
        other.dir_.clear();
        return *this;
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    ~PgCluster() {
        if (!owned_ || dir_.empty())
            return;
        testing::RunToEnd(
            AsOwner({bin_ + "/pg_ctl", "-D", Data(), "-m", "immediate", "-w", "stop"}), Log());
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A new, empty database of the cluster; answers its URL. Names hold the process id, as
    // many test programs share the run's cluster.
    std::string NewDatabase() {
        const std::string name =
            "test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
        Execute("CREATE DATABASE " + name);
        return Url(name);
    }

    // Drops a database NewDatabase made (closing what is still connected to it).
    void DropDatabase(const std::string& url) {
        const std::string name = url.substr(url.rfind('/') + 1);
        Execute("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }

    std::string Url(const std::string& database) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }

  private:
    PgCluster() : bin_(FindBinaries()) {
        if (geteuid() == 0)
            runAs_ = "nobody";
    }

    std::string Data() const { return dir_ + "/data"; }
    std::string Log() const { return dir_ + "/log"; }

    void Create() {
        char pattern[] = "/tmp/chess-pg-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        owned_ = true;
        if (!runAs_.empty()) {
            const passwd* nobody = getpwnam(runAs_.c_str());
            if (!nobody)
                throw std::runtime_error("running as root and no user nobody exists");
            if (chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                throw std::runtime_error("cannot give the cluster folder to nobody");
        }
        // The log belongs to the owner, so root and nobody can both append to it.
        testing::RunToEnd(AsOwner({"touch", Log()}), "/dev/null");
        if (testing::RunToEnd(AsOwner({bin_ + "/initdb", "-D", Data(), "-U", "postgres",
                                       "--auth=trust", "--no-sync", "-E", "UTF8"}),
                              Log()) != 0) {
            throw std::runtime_error("initdb failed:\n" + testing::ReadAll(Log()));
        }
        // A port can be taken between choosing and binding it: try a few. Every test program
        // of a parallel run holds a few connections, hence the many.
        bool started = false;
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            port_ = FreeLoopbackPort();
            const std::string options = "-p " + std::to_string(port_) + " -k " + dir_ +
                                        " -c listen_addresses=127.0.0.1 -c fsync=off"
                                        " -c synchronous_commit=off -c full_page_writes=off"
                                        " -c max_connections=400";
            started = testing::RunToEnd(AsOwner({bin_ + "/pg_ctl", "-D", Data(), "-w", "-t", "60",
                                                 "-l", Log(), "-o", options, "start"}),
                                        Log()) == 0;
        }
        if (!started)
            throw std::runtime_error("PostgreSQL did not start:\n" + testing::ReadAll(Log()));
    }

    std::vector<std::string> AsOwner(std::vector<std::string> argv) const {
        if (runAs_.empty())
            return argv;
        argv.insert(argv.begin(), {"runuser", "-u", runAs_, "--"});
        return argv;
    }

    static std::string FindBinaries() {
        std::string best;
        const std::filesystem::path root = "/usr/lib/postgresql";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            const auto initdb = entry.path() / "bin" / "initdb";
            if (std::filesystem::exists(initdb) && entry.path().string() > best) {
                best = entry.path().string();
            }
        }
        if (best.empty())
            throw std::runtime_error("no PostgreSQL server under /usr/lib/postgresql");
        return best + "/bin";
    }

    void Execute(const std::string& sql) const {
        PGconn* conn = PQconnectdb(Url("postgres").c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error("cannot reach the test cluster: " + message);
        }
        PGresult* result = PQexec(conn, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        std::string message = PQerrorMessage(conn);
        PQclear(result);
        PQfinish(conn);
        if (!ok)
            throw std::runtime_error(sql + " failed: " + message);
    }

    std::string bin_, dir_, runAs_;
    int port_ = 0;
    bool owned_ = false;
    std::atomic<int> databases_{0};
};

}  // namespace chess::test
