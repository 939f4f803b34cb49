#include "platform/device/open_link.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/log/log.h"

namespace chess {

bool IsOpenableLink(std::string_view link) {
    std::string_view rest;
    if (link.starts_with("https://"))
        rest = link.substr(8);
    else if (link.starts_with("http://"))
        rest = link.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || link.size() > 2048)
        return false;
    for (const char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::vector<std::string> LinkOpenerArguments(const std::string& opener, std::string_view link) {
    return {opener, std::string(link)};
}

bool LinkOpener::Open(std::string_view link) const {
    if (!IsOpenableLink(link)) {
        log::Debug("Link refused: " + std::string(link));
        return false;
    }
    // Everything the children need is prepared before fork: after it only async-signal-safe
    // calls are allowed.
    const std::vector<std::string> arguments = LinkOpenerArguments(opener_, link);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The grandchild runs the opener; the child exits at once, so the opener is adopted by
    // init and never left as a zombie. A close-on-exec pipe reports a failed exec: it reads
    // end-of-file when the exec succeeds and one errno value when it fails.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        log::Debug("Could not open link");
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            // The opener gets no descriptor of the game (sockets, files) beyond the standard three.
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            ::execvp(argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild > 0 ? 0 : 1);
    }
    ::close(report[1]);
    bool started = child > 0;
    if (started) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t n;
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::close(report[0]);
    if (!started)
        log::Debug("Could not open link");
    return started;
}

}  // namespace chess
