#include "backend/api/service.h"

#include <sys/socket.h>

#include <chrono>

#include "backend/accounts/mailer.h"
#include "backend/api/api_context.h"
#include "backend/api/connection_front.h"
#include "backend/api/http_helpers.h"
#include "backend/api/multiplayer.h"
#include "backend/api/routes.h"
#include "backend/store/database.h"
#include "backend/store/store.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

using SteadyClock = std::chrono::steady_clock;

// When the request that this worker thread serves began: a worker serves one request at a
// time, from the moment its head has arrived to its answer.
thread_local SteadyClock::time_point requestStart;

// Runs each accepted connection's hand-over in the accepting thread: it only passes the
// socket to the front, which decides at once whether the address may open another.
class InlineQueue final : public httplib::TaskQueue {
  public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

FrontLimits Limits(const Settings& settings) {
    FrontLimits limits;
    limits.workers = settings.Threads();
    limits.connectionsPerAddress = settings.connectionsPerAddress;
    limits.workersPerAddress = settings.WorkersPerAddress();
    limits.requestSeconds = settings.requestSeconds;
    limits.keepAliveSeconds = settings.keepAliveSeconds;
    limits.keepAliveRequests = settings.keepAliveRequests;
    limits.readTimeoutSeconds = settings.readTimeoutSeconds;
    limits.writeTimeoutSeconds = settings.writeTimeoutSeconds;
    return limits;
}

// The HTTP server with a listen backlog of our choosing (the library's own is fixed at 5, which
// drops connections under load; listening again on the bound socket sets a new one) and with
// the connection front in place of the library's worker-per-connection loop.
class TunedServer final : public httplib::Server {
  public:
    explicit TunedServer(const Settings& settings)
        : backlog_(settings.listenBacklog),
          front_(Limits(settings),
                 [this](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
                     requestStart = SteadyClock::now();
                     return process_request(stream, closeConnection, connectionClosed, nullptr);
                 }) {
        new_task_queue = [] { return new InlineQueue; };
    }

    int BindTo(const std::string& host, int port) {
        int bound = port;
        if (port == 0) {
            bound = bind_to_any_port(host);
        } else if (!bind_to_port(host, port)) {
            bound = -1;
        }
        if (bound > 0)
            ::listen(svr_sock_, backlog_);
        return bound;
    }

    // Serves until Halt, then closes every connection.
    void Serve() {
        listen_after_bind();
        front_.Stop();
    }

    // Ends Serve, even one that has not yet begun: the library's stop() only acts on a server
    // already listening, and a listening socket that is shut down fails every accept at once.
    // Only system calls that a signal handler may make.
    void Halt() {
        const socket_t sock = svr_sock_;
        if (sock != INVALID_SOCKET)
            ::shutdown(sock, SHUT_RDWR);
        stop();
    }

  private:
    bool process_and_close_socket(socket_t sock) override {
        front_.Admit(sock);
        return true;
    }

    int backlog_;
    ConnectionFront front_;
};

bool SplitListen(const std::string& listen, std::string& host, int& port) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string portText = listen.substr(colon + 1);
    if (portText.empty() || portText.size() > 5 ||
        portText.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::stoi(portText);
    return port <= 65535;
}

}  // namespace

int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Service::Parts {
    Parts(const Settings& settings, std::function<int64_t()> clock)
        : store(OpenStore(settings.db, settings.DbPool())),
          mailer(settings.smtp, *store),
          ctx(settings, *store, mailer, clock ? std::move(clock) : UnixSeconds),
          server(settings),
          multiplayer(std::make_unique<Multiplayer>(ctx)) {}

    std::unique_ptr<Store> store;
    Mailer mailer;
    ApiContext ctx;
    TunedServer server;
    std::unique_ptr<Multiplayer> multiplayer;
};

Service::Service(const Settings& settings, std::function<int64_t()> clock)
    : parts_(std::make_unique<Parts>(settings, std::move(clock))) {
    TunedServer& server = parts_->server;
    ApiContext& ctx = parts_->ctx;
    server.set_tcp_nodelay(true);
    server.set_read_timeout(settings.readTimeoutSeconds);
    server.set_write_timeout(settings.writeTimeoutSeconds);
    server.set_payload_max_length(static_cast<size_t>(settings.maxBodyBytes));
    server.set_default_headers({{"Cache-Control", "no-store"}});
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) -> httplib::Server::HandlerResponse {
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            if (res.status == 413) {
                SendError(res, {413, "BodyTooLarge", "The request body is too large."});
            } else if (res.status == 404) {
                SendError(res, {404, "NotFound", "No such route."});
            } else {
                SendError(res, {res.status, "BadRequest", "The request cannot be served."});
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [&ctx](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const SqlError& e) {
                ctx.metrics.storeErrors.Add();
                log::Debug(std::string("Request failed: ") + e.what());
            } catch (const std::exception& e) {
                log::Debug(std::string("Request failed: ") + e.what());
            } catch (...) {
                log::Debug("Request failed");
            }
            SendError(res, {500, "InternalError", "The backend failed; try again later."});
        });
    // Counted once the answer is final and before it leaves: a client that has its answer
    // finds it in the next scrape.
    server.set_post_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
        const std::chrono::duration<double> taken = SteadyClock::now() - requestStart;
        ctx.metrics.OnAnswer(req, res, taken.count());
    });
    server.set_logger([&ctx](const httplib::Request& req, const httplib::Response& res) {
        // The path only: query strings and headers may carry tokens.
        if (ctx.settings.logRequests)
            log::Debug(req.method + " " + req.path + " " + std::to_string(res.status));
    });
    AddHealthRoutes(server, ctx);
    AddSignInRoutes(server, ctx);
    AddAccountRoutes(server, ctx);
    AddPlayerDataRoutes(server, ctx);
    AddFriendRoutes(server, ctx);
    AddServerRoutes(server, ctx);
    AddResetPageRoutes(server, ctx);
    AddGameRoutes(server, ctx);
    AddMatchmakingRoutes(server, *parts_->multiplayer);
    AddLobbyRoutes(server, *parts_->multiplayer);
    AddAllocationRoutes(server, *parts_->multiplayer);
    AddBalanceRoutes(server, *parts_->multiplayer);
    AddBalancePageRoutes(server, *parts_->multiplayer);
    AddMetricsRoutes(server, *parts_->multiplayer);
}

Service::~Service() = default;

int Service::Bind() {
    if (const std::string refusal = parts_->ctx.settings.ListenRefusal(); !refusal.empty()) {
        log::Debug("Not listening: " + refusal);
        return -1;
    }
    std::string host;
    int port = 0;
    if (!SplitListen(parts_->ctx.settings.listen, host, port))
        return -1;
    const int bound = parts_->server.BindTo(host, port);
    if (bound > 0)
        parts_->multiplayer->Start(bound);
    return bound;
}

void Service::Run() {
    parts_->server.Serve();
}

void Service::Stop() {
    parts_->server.Halt();
}

Store& Service::GetStore() {
    return *parts_->store;
}

Matcher& Service::GetMatcher() {
    return *parts_->multiplayer->matcher;
}

Housekeeping& Service::GetHousekeeping() {
    return *parts_->multiplayer->housekeeping;
}

}  // namespace chess::backend
