#include "platform/web/web_getter.h"

#include <algorithm>
#include <string_view>

#include "platform/backend/http_worker.h"
#include "platform/web/curl_http_transport.h"

namespace chess {

namespace {

bool IsHttpAddress(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

WebAnswer ClassifyWebAnswer(long status, std::string body, const std::string& transportError) {
    WebAnswer answer;
    answer.status = status;
    answer.text = std::move(body);
    if (!transportError.empty() || status == 0) {
        answer.result = WebResult::ConnectionError;
        answer.error = transportError.empty() ? "no answer" : transportError;
    } else if (status < 200 || status > 299) {
        answer.result = WebResult::ProtocolError;
        answer.error = "HTTP/1.1 " + std::to_string(status);
    } else if (answer.text.find('\0') != std::string::npos) {
        answer.result = WebResult::DataProcessingError;
        answer.error = "the answer is not text";
    } else {
        answer.result = WebResult::Success;
    }
    return answer;
}

WebGetter::WebGetter(Scheduler& scheduler, long timeoutSeconds, size_t parallel)
    : scheduler_(scheduler) {
    for (size_t i = 0; i < std::max<size_t>(parallel, 1); ++i)
        workers_.push_back(
            std::make_unique<HttpWorker>(scheduler, timeoutSeconds, MakeCurlHttpTransport()));
    pending_.assign(workers_.size(), 0);
}

WebGetter::~WebGetter() = default;

void WebGetter::Get(const std::string& url, Done done) {
    if (!IsHttpAddress(url)) {
        // Answered like any other failure: later, on the main thread, and only while this
        // getter lives (the worker's answers are dropped with it too).
        auto answer = ClassifyWebAnswer(0, {}, "not an http or https address: " + url);
        std::weak_ptr<int> alive = alive_;
        scheduler_.Post([alive, done = std::move(done), answer = std::move(answer)] {
            if (alive.lock())
                done(answer);
        });
        return;
    }
    // The least busy worker takes it. The answer runs only while its worker (and so this
    // getter) lives, so it may count itself off.
    const size_t w =
        static_cast<size_t>(std::min_element(pending_.begin(), pending_.end()) - pending_.begin());
    ++pending_[w];
    workers_[w]->Send(HttpRequest{"GET", url, {}, {}},
                      [this, w, done = std::move(done)](const HttpAnswer& a) {
                          --pending_[w];
                          done(ClassifyWebAnswer(a.status, a.body, a.transportError));
                      });
}

}  // namespace chess
