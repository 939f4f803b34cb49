/*
 * Runs HTTP requests on one background thread and hands the answers back through the scheduler.
 * Send queues a job and wakes Run, which takes jobs from the front one at a time, so answers are
 * posted in queue order. The mutex guards queue_, sending_ and stopping_; Perform runs outside it,
 * so Send does not wait for the network.
 */
#include "platform/backend/http_worker.h"

#include "platform/backend/plain_http_transport.h"

namespace chess {

std::unique_ptr<HttpTransport> MakePlainHttpTransport() {
    return std::make_unique<PlainHttpTransport>();
}

HttpWorker::HttpWorker(Scheduler& scheduler, long timeoutSeconds,
                       std::unique_ptr<HttpTransport> transport)
    : scheduler_(scheduler), timeoutSeconds_(timeoutSeconds), transport_(std::move(transport)) {
    thread_ = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
    *alive_ = false;
    abort_ = true;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void HttpWorker::Send(HttpRequest request, std::function<void(const HttpAnswer&)> done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(request), std::move(done)});
    }
    wake_.notify_one();
}

void HttpWorker::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                break;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop, so Finish cannot see an empty queue while this
            // job is still unsent.
            sending_ = true;
        }
        HttpAnswer answer = transport_->Perform(job.request, timeoutSeconds_, abort_);
        // The copied alive_ pointer keeps the flag readable after the worker itself is destroyed.
        scheduler_.Post([alive = alive_, done = std::move(job.done), answer = std::move(answer)] {
            if (*alive)
                done(answer);
        });
        {
            std::lock_guard lock(mutex_);
            sending_ = false;
        }
        idle_.notify_all();
    }
}

bool HttpWorker::Finish(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [&] { return queue_.empty() && !sending_; });
}

}  // namespace chess
