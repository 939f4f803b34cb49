#pragma once
// A throwaway PostgreSQL cluster for tests: initdb into a temporary folder, a server on a free
// loopback port, torn down when the test program ends. PostgreSQL refuses to run as root, so
// as root the cluster belongs to "nobody" and its programs run through runuser. Any failure
// throws with the reason; nothing is skipped.

#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace chess::test {

// Runs a program to its end with its output into `logFile`; answers its exit status.
inline int RunProgram(const std::vector<std::string>& argv, const std::string& logFile) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PgCluster {
  public:
    // One cluster per test program, started at first use.
    static PgCluster& Shared() {
        static PgCluster cluster;
        return cluster;
    }

    // A new, empty database of the cluster; answers its URL.
    std::string NewDatabase() {
        const std::string name = "test" + std::to_string(++databases_);
        Execute("CREATE DATABASE " + name);
        return Url(name);
    }

    std::string Url(const std::string& database) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }

    ~PgCluster() {
        if (started_) {
            RunProgram(AsOwner({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"}),
                       log_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

  private:
    PgCluster() {
        bin_ = FindBinaries();
        char pattern[] = "/tmp/chess-pg-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        data_ = dir_ + "/data";
        log_ = dir_ + "/log";
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody)
                throw std::runtime_error("running as root and no user nobody exists");
            if (chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                throw std::runtime_error("cannot give the cluster folder to nobody");
            }
            runAs_ = "nobody";
        }
        // The log belongs to the owner, so root and nobody can both append to it.
        RunProgram(AsOwner({"touch", log_}), "/dev/null");
        if (RunProgram(AsOwner({bin_ + "/initdb", "-D", data_, "-U", "postgres", "--auth=trust",
                                "--no-sync", "-E", "UTF8"}),
                       log_) != 0) {
            throw std::runtime_error("initdb failed:\n" + ReadText(log_));
        }
        // A port can be taken between choosing and binding it: try a few.
        for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
            port_ = FreeLoopbackPort();
            const std::string options = "-p " + std::to_string(port_) + " -k " + dir_ +
                                        " -c listen_addresses=127.0.0.1 -c fsync=off"
                                        " -c synchronous_commit=off -c full_page_writes=off";
            started_ = RunProgram(AsOwner({bin_ + "/pg_ctl", "-D", data_, "-w", "-t", "60", "-l",
                                           log_, "-o", options, "start"}),
                                  log_) == 0;
        }
        if (!started_)
            throw std::runtime_error("PostgreSQL did not start:\n" + ReadText(log_));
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

    std::string bin_, dir_, data_, log_, runAs_;
    int port_ = 0;
    bool started_ = false;
    std::atomic<int> databases_{0};
};

}  // namespace chess::test
