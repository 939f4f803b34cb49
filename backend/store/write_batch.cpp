#include "backend/store/write_batch.h"

namespace chess::backend {

std::vector<SqlRow> WriteBatch::Submit(Job& job, const RunLine& run) {
    std::unique_lock lock(mutex_);
    line_.push_back(&job);
    if (!running_) {
        running_ = true;
        job.runsLine = true;
    }
    job.wake.wait(lock, [&] { return job.done || job.runsLine; });
    if (!job.done) {
        std::vector<Job*> jobs;
        jobs.swap(line_);
        lock.unlock();
        try {
            run(jobs);
        } catch (...) {
            for (Job* each : jobs)
                if (!each->error)
                    each->error = std::current_exception();
        }
        lock.lock();
        // The next line starts first; then this line's threads wake. Notified under the lock:
        // each job lives on its waiting thread's stack.
        if (line_.empty()) {
            running_ = false;
        } else {
            line_.front()->runsLine = true;
            line_.front()->wake.notify_one();
        }
        for (Job* each : jobs) {
            each->done = true;
            if (each != &job)
                each->wake.notify_one();
        }
    }
    lock.unlock();
    if (job.error)
        std::rethrow_exception(job.error);
    return std::move(job.rows);
}

}  // namespace chess::backend
