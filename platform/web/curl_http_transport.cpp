/*
 * Runs blocking HTTP requests on one libcurl easy handle that lives as long as the object, so
 * connections can be reused. Options stay on the handle between calls, so each request must set or
 * reset whatever an earlier one may have changed. One object must not run two requests at once.
 */
#include "platform/web/curl_http_transport.h"

#include <curl/curl.h>

#include <string>
#include <utility>

namespace chess {

namespace {

// May run many times per answer. Returning anything other than the byte count makes curl fail the
// transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero answer aborts the transfer: the worker is shutting down.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

std::unique_ptr<HttpTransport> MakeCurlHttpTransport() {
    return std::make_unique<CurlHttpTransport>();
}

std::unique_ptr<HttpTransport> MakeCurlHttpTransport(std::string sourceAddress) {
    return std::make_unique<CurlHttpTransport>(std::move(sourceAddress));
}

CurlHttpTransport::CurlHttpTransport(std::string sourceAddress)
    : interface_(sourceAddress.empty() ? std::string() : "host!" + sourceAddress) {
    // A function-local static runs the global setup once per process, before any handle is made.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)curlReady;
}

CurlHttpTransport::~CurlHttpTransport() {
    if (curl_)
        curl_easy_cleanup(static_cast<CURL*>(curl_));
}

HttpAnswer CurlHttpTransport::Perform(const HttpRequest& request, long timeoutSeconds,
                                      const std::atomic<bool>& abort) {
    if (!curl_)
        curl_ = curl_easy_init();
    if (!curl_)
        return {0, {}, "the HTTP client cannot start"};
    CURL* curl = static_cast<CURL*>(curl_);
    HttpAnswer answer;
    curl_slist* headers = nullptr;
    // Curl keeps only a pointer to this list, so it must outlive the transfer.
    for (const auto& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Clears the method name left by an earlier request such as a PUT, which would otherwise be
    // sent with this one.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // The body is not copied, so request must stay unchanged until the transfer ends. The
        // explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        if (request.method != "POST") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Keeps curl's timeouts from using signals, which are unsuitable in a threaded program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    if (!interface_.empty())
        curl_easy_setopt(curl, CURLOPT_INTERFACE, interface_.c_str());
    // Progress is called only when this is 0; without it the abort flag would go unread.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    const CURLcode code = curl_easy_perform(curl);
    // An HTTP error such as 404 also counts as CURLE_OK and keeps its body; only a failed transfer
    // drops the partial body.
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    } else {
        answer.transportError = curl_easy_strerror(code);
        answer.body.clear();
    }
    // The handle outlives the list, so it must let go of the pointer before the list is freed.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return answer;
}

}  // namespace chess
