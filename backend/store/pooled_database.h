#pragma once
// The connection pool both databases share: connections are made up front, handed out one
// request at a time and put back when the lease ends. When every connection is in use, the
// callers wait in line and a returned connection passes straight to the longest waiter: with
// a plain condition variable a newly arriving request could take it first, again and again,
// and under load some requests would wait hundreds of milliseconds.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "backend/store/database.h"

namespace chess::backend {

class PooledDatabase : public Database {
  public:
    Lease Acquire() override;

  protected:
    // Called by the subclass's constructor once per connection of the pool.
    void AddConnection(std::unique_ptr<SqlConnection> connection);
    void Release(std::unique_ptr<SqlConnection> connection) override;

  private:
    struct Waiter {
        std::condition_variable handedOver;
        std::unique_ptr<SqlConnection> connection;
    };

    std::mutex mutex_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    std::deque<Waiter*> waiters_;
};

}  // namespace chess::backend
