/*
 * Turns the steps of the match server's life into POST requests to the sidecar. Each goes through
 * Post, which hands it to the worker and returns at once; the answer comes back later, while the
 * scheduler runs its frames. That is why Shutdown, which has to wait for its answer, runs frames
 * itself. The repeated health report goes on until Shutdown or the destructor stops it.
 */
#include "match/agones_sdk_agent.h"

#include <chrono>
#include <memory>
#include <thread>

#include "platform/log/log.h"

namespace chess {

namespace {
constexpr long kTimeoutSeconds = 5;
}

AgonesSdkAgent::AgonesSdkAgent(Scheduler& scheduler, std::string sdkUrl)
    : scheduler_(scheduler), sdkUrl_(std::move(sdkUrl)), worker_(scheduler, kTimeoutSeconds) {
    // The paths start with a slash, so a base that ends in one would give //health. The loop takes
    // off several.
    while (!sdkUrl_.empty() && sdkUrl_.back() == '/')
        sdkUrl_.pop_back();
}

AgonesSdkAgent::~AgonesSdkAgent() {
    // The repeated call captures this, so it must not run once the agent is gone.
    health_.Stop();
}

void AgonesSdkAgent::Start() {
    Post("/health");
    health_ = scheduler_.Every(kHealthSeconds, [this] { Post("/health"); });
}

void AgonesSdkAgent::ReadyForPlayers() {
    Post("/ready", [](bool ok) {
        if (ok)
            log::Debug("Agones SDK ready");
    });
}

bool AgonesSdkAgent::Shutdown(double seconds) {
    // From here on no new health report joins the worker's requests.
    health_.Stop();
    // Shared with the answer, which may come after this has given up waiting.
    const auto answered = std::make_shared<bool>(false);
    // Two flags, because a refusal is an answer too: on status 500 answered becomes true and ok
    // stays false, which ends the wait early with false.
    const auto ok = std::make_shared<bool>(false);
    Post("/shutdown", [answered, ok](bool taken) {
        *answered = true;
        *ok = taken;
    });
    // The process ends right after: its last frames only wait for this answer.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    // With 0 seconds the request is still posted, but the loop is not entered and the result is
    // false. The steady clock keeps a change of the system time from stretching the wait, and the
    // short sleep keeps the loop from using a full core.
    while (!*answered && std::chrono::steady_clock::now() < deadline) {
        scheduler_.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (*ok)
        log::Debug("Agones SDK shutdown");
    return *ok;
}

void AgonesSdkAgent::Post(const char* path, std::function<void(bool)> done) {
    HttpRequest request;
    request.method = "POST";
    request.url = sdkUrl_ + path;
    request.headers = {"Content-Type: application/json"};
    request.body = "{}";
    worker_.Send(std::move(request), [done = std::move(done)](const HttpAnswer& answer) {
        // Status 0 means that no HTTP answer came, so the transport's own error is logged. A long
        // body is cut to 200 characters for the log.
        const bool ok = answer.status >= 200 && answer.status < 300;
        if (!ok) {
            log::Debug("Error: " + (answer.status == 0 ? answer.transportError
                                                       : std::to_string(answer.status) + " " +
                                                             answer.body.substr(0, 200)));
        }
        if (done)
            done(ok);
    });
}

}  // namespace chess
