#pragma once
// chess-backend as one object: the store, the mailer, the HTTP server tuned for many small
// requests (TCP_NODELAY, a deep listen backlog, long keep-alive, a connection front that keeps
// slow and idle connections off the workers) and every area's routes. main() and the tests run
// it the same way.

#include <functional>
#include <memory>
#include <string>

#include "backend/api/settings.h"

namespace chess::backend {

class Housekeeping;
class Matcher;
class Store;

class Service {
  public:
    // Opens the store (migrating it) and sets up the routes; throws when the store cannot open.
    explicit Service(const Settings& settings, std::function<int64_t()> clock = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds the listen address; answers the port (the chosen one when the setting says 0), or
    // -1 when the address cannot be bound.
    int Bind();
    // Serves until Stop; call after Bind.
    void Run();
    // Thread-safe.
    void Stop();

    Store& GetStore();
    // The queue's matcher and the housekeeping timer: tests wait for their steps.
    Matcher& GetMatcher();
    Housekeeping& GetHousekeeping();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Seconds since the Unix epoch, from the system clock.
int64_t UnixSeconds();

}  // namespace chess::backend
