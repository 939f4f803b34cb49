#pragma once
// The connection pool both databases share: connections are made up front, handed out one
// request at a time and put back when the lease ends.

#include <condition_variable>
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
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace chess::backend
