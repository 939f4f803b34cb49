#pragma once
// Group commit for SQLite's one writer. A write that arrives while another thread writes joins
// the line; when the writer is done, the first in line runs every write of the line in one
// transaction, each inside a savepoint of its own (one write that fails is undone alone), and
// wakes their threads. Under load a handful of writes share one commit and one hand-over of
// the write lock, where one at a time each hand-over waits for a sleeping thread to be
// scheduled, and the slowest answers grow long.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "backend/store/database.h"

namespace chess::backend {

class WriteBatch {
  public:
    struct Job {
        const std::vector<SqlConnection::Statement>* statements = nullptr;
        std::vector<SqlRow> rows;  // of the last statement
        std::exception_ptr error;  // set when the job's statements were undone
        bool done = false;
        bool runsLine = false;
        std::condition_variable wake;
    };
    // Runs the jobs of a line in one transaction, setting each job's rows or error.
    using RunLine = std::function<void(const std::vector<Job*>&)>;

    // Runs the job (and the line it heads) through run on this thread, or waits while another
    // thread runs it; rethrows the job's error.
    std::vector<SqlRow> Submit(Job& job, const RunLine& run);

  private:
    std::mutex mutex_;
    std::vector<Job*> line_;
    bool running_ = false;
};

}  // namespace chess::backend
