/*
 * Sends queued mails one after another from a single worker thread, started only when a server URL
 * is set. Send adds to the queue under the mutex and wakes Run, which takes the front mail, lets
 * go of the lock and passes it to Deliver, so a slow server does not block Send. A delivered mail
 * is marked in the store from the worker thread; a failed one is not queued again. The store must
 * outlive the Mailer.
 */
#include "backend/accounts/mailer.h"

#include <curl/curl.h>

#include <cstring>

#include "backend/store/store.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

struct Payload {
    std::string text;
    size_t offset = 0;
};

// libcurl calls this until it returns 0. With 40000 bytes and room for 16384, the calls give
// 16384, 16384, 7232 and then 0.
size_t ReadPayload(char* buffer, size_t size, size_t count, void* user) {
    auto* payload = static_cast<Payload*>(user);
    const size_t room = size * count;
    const size_t left = payload->text.size() - payload->offset;
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, payload->text.data() + payload->offset, n);
    payload->offset += n;
    return n;
}

}  // namespace

Mailer::Mailer(SmtpSettings settings, Store& store)
    : settings_(std::move(settings)), store_(store) {
    if (Configured())
        worker_ = std::thread([this] { Run(); });
}

Mailer::~Mailer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, or the worker could miss the wake-up between testing its condition
        // and going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void Mailer::Send(const OutboxMail& mail) {
    if (!Configured())
        return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(mail);
    }
    wake_.notify_one();
}

void Mailer::Run() {
    for (;;) {
        OutboxMail mail;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Tests the queue and not stopping_, so mails still waiting at destruction are tried
            // before the thread ends. The destructor may therefore wait up to 30 seconds for each.
            if (queue_.empty())
                return;
            mail = std::move(queue_.front());
            queue_.pop_front();
        }
        if (Deliver(mail)) {
            // An exception leaving the thread's function would end the process.
            try {
                store_.MarkMailSent(mail.id);
            } catch (const std::exception&) {
                log::Debug("Mail sent but not marked in the outbox");
            }
        } else {
            log::Debug("Mail could not be sent; it stays in the outbox");
        }
    }
}

bool Mailer::Deliver(const OutboxMail& mail) {
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    Payload payload;
    payload.text = "From: " + settings_.from + "\r\nTo: " + mail.recipient +
                   "\r\nSubject: " + mail.subject +
                   "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + mail.body + "\r\n";
    // The list copies the string, so the temporary may go; the list itself must live until the
    // transfer is over.
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + mail.recipient + ">").c_str());
    const std::string from = "<" + settings_.from + ">";
    curl_easy_setopt(curl, CURLOPT_URL, settings_.url.c_str());
    if (!settings_.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadPayload);
    // libcurl keeps only this pointer, so payload has to outlive curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for its timeouts, which is needed off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return code == CURLE_OK;
}

}  // namespace chess::backend
