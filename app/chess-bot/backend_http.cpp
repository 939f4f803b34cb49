/*
 * Sends blocking JSON requests over one libcurl easy handle and turns each outcome into an
 * HttpJson. Get and Post both end in Send, which sets the handle up anew, lets Collect gather the
 * reply and parses it. Status 0 marks a request without an answer, whose body then holds a message
 * for error() to return. Calls on one BackendHttp share its handle and token without a lock, so
 * they must not overlap.
 */
#include "app/chess-bot/backend_http.h"

#include <curl/curl.h>

#include <cctype>

namespace chess::bot {

namespace {

// libcurl may deliver a reply in several pieces, so each is appended; returning a count other than
// the one given would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

std::string HttpJson::error() const {
    if (status == 0)
        return body.is_string() ? body.get<std::string>() : "no answer";
    // A refusal without an "error" string, such as a 502 with an HTML page, reads "HttpError
    // (502)".
    const std::string code = body.is_object() && body.contains("error") && body["error"].is_string()
                                 ? body["error"].get<std::string>()
                                 : "HttpError";
    return code + " (" + std::to_string(status) + ")";
}

BackendHttp::BackendHttp(std::string baseUrl)
    : baseUrl_(std::move(baseUrl)), curl_(curl_easy_init()) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/')
        baseUrl_.pop_back();
}

BackendHttp::~BackendHttp() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

HttpJson BackendHttp::Get(const std::string& path) {
    return Send("GET", path, nullptr);
}

HttpJson BackendHttp::Post(const std::string& path, const nlohmann::json& body) {
    const std::string text = body.dump();
    return Send("POST", path, &text);
}

HttpJson BackendHttp::Send(const char* method, const std::string& path, const std::string* body) {
    HttpJson answer;
    CURL* curl = static_cast<CURL*>(curl_);
    if (!curl) {
        answer.body = "no HTTP client";
        return answer;
    }
    // Clears the previous request's options, so a Get after a Post carries no old body; open
    // connections are kept.
    curl_easy_reset(curl);
    const std::string url = baseUrl_ + path;
    std::string received;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    const std::string auth = "Authorization: Bearer " + token_;
    if (!token_.empty())
        headers = curl_slist_append(headers, auth.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    if (body) {
        // libcurl doesn't copy this text: it has to live until the perform returns, as Post's
        // local does.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK) {
        answer.body = curl_easy_strerror(rc);
        return answer;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    // Parsing without exceptions: bad or empty JSON gives a discarded value, while the status
    // stays.
    answer.body = nlohmann::json::parse(received, nullptr, false);
    return answer;
}

std::string UrlEncode(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, since isalnum and the shift below need a value from 0 to 255; a space (0x20)
    // becomes "%20".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace chess::bot
