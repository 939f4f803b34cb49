#pragma once
// Sends the account-recovery mails over SMTP on a thread of its own, so that a slow mail server
// neither holds up a request nor tells by its timing whether an address has an account. Every
// mail is in the store's outbox first; a sent one is marked there.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "backend/store/records.h"

namespace chess::backend {

class Store;

struct SmtpSettings {
    std::string url;  // smtp://host:port or smtps://host:port; empty: no mail server
    std::string user;
    std::string password;
    std::string from;
};

class Mailer {
  public:
    Mailer(SmtpSettings settings, Store& store);
    ~Mailer();
    Mailer(const Mailer&) = delete;
    Mailer& operator=(const Mailer&) = delete;

    bool Configured() const { return !settings_.url.empty(); }
    // Queues a mail already in the outbox; nothing happens without a mail server.
    void Send(const OutboxMail& mail);

  private:
    void Run();
    bool Deliver(const OutboxMail& mail);

    SmtpSettings settings_;
    Store& store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<OutboxMail> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace chess::backend
