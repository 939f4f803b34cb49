/*
 * Starts, watches and ends child processes by process id, using posix_spawn, signals and Linux's
 * /proc. StartProcess makes each child the leader of its own group, so the later calls can signal
 * the negative pid to reach everything in that group. Our own children end through HasExited,
 * StopAndReap or KillAndReap, which also collect the exit status. For processes started by someone
 * else, IsServerProcess and HasLiveBackendParent read /proc to identify them, and KillStranger
 * ends them. No state is kept here between calls.
 */
#include "backend/allocator/server_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace chess::backend {

pid_t StartProcess(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment) {
    if (argv.empty())
        return -1;
    // Holds pointers into environ and the caller's strings, not copies, so both must stay
    // unchanged until posix_spawn returns.
    std::vector<char*> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const bool replaced =
            std::any_of(environment.begin(), environment.end(), [&](const auto& e) {
                // The name is compared together with its "=": an entry "PORT=2" drops an inherited
                // "PORT=1" but leaves "PORTS=1" alone. An entry without "=" replaces nothing and
                // is still appended.
                const size_t equals = e.find('=');
                return text.size() > equals &&
                       text.substr(0, equals + 1) == e.substr(0, equals + 1);
            });
        if (!replaced)
            env.push_back(*entry);
    }
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Runs after descriptor 1 has been opened, since stderr copies whatever stdout is at that
    // moment.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own (group id = its pid); the default signal handling, whatever ours is.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    // Each attribute set above takes effect only if its flag is named here.
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program. It returns an
    // error number rather than setting errno.
    const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool HasExited(pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
        // Whatever the leader left behind in its group goes with it.
        kill(-pid, SIGKILL);
        return true;
    }
    // ECHILD means there is no such child left to wait for, for example because it was reaped
    // earlier; that counts as ended.
    return done < 0 && errno == ECHILD;
}

// The pid must be one StartProcess gave on success. With its failure value -1, the second kill
// would signal every process we may signal.
void KillAndReap(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; any other error, such as ECHILD for a
    // child already reaped, ends the loop.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Polls every 10 ms, so a leader that stops early ends the wait early. With a grace of 0 the loop
// is skipped and SIGKILL follows SIGTERM at once.
void StopAndReap(pid_t pid, int graceMs) {
    kill(-pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            // The leader is gone, but members of its group may have ignored SIGTERM.
            kill(-pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    KillAndReap(pid);
}

bool IsServerProcess(pid_t pid, const std::string& serverId) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    if (!in)
        return false;
    const std::string arguments((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    // The kernel separates arguments with NUL bytes. Including the closing one makes the id match
    // to its end: a search for "ab" does not find a server started with "abc".
    const std::string wanted = std::string("--server-id") + '\0' + serverId + '\0';
    return arguments.find(wanted) != std::string::npos;
}

namespace {

// Answers the path of the running executable, or an empty string when the link cannot be read, as
// when the process is gone.
std::string ProgramOf(const std::string& procEntry) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(procEntry + "/exe", error);
    return error ? std::string() : target.string();
}

pid_t ParentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    // When the file cannot be opened the line stays empty, no ")" is found, and the answer is -1.
    std::getline(in, stat);
    // "PID (NAME) STATE PPID ...": the name may hold spaces and parentheses.
    const size_t close = stat.rfind(')');
    // Searching from the end copes with odd names: "42 (a) b) S 7" is cut after the last ")",
    // leaving state S and parent 7.
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

}  // namespace

bool HasLiveBackendParent(pid_t pid) {
    const pid_t parent = ParentOf(pid);
    // An orphan is normally handed to process 1, so a parent of 1 means the starter has died;
    // lower values mean no parent could be read.
    if (parent <= 1)
        return false;
    const std::string program = ProgramOf("/proc/" + std::to_string(parent));
    // The empty check keeps two unreadable links from counting as the same program.
    return !program.empty() && program == ProgramOf("/proc/self");
}

// Does not wait, because only a parent can reap a process. The group signal fails when the pid
// leads no group, hence the second call.
void KillStranger(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
}

bool IsUdpPortFree(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The socket is closed again before returning, so the port is not held: the answer may be
    // outdated by the time a server binds it.
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return free;
}

}  // namespace chess::backend
