// The recovery mail goes out over SMTP to a small mail server on loopback, and the outbox
// marks it sent; without a mail server it stays in the outbox unsent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "backend/accounts/mailer.h"
#include "backend/store/store.h"

namespace chess::backend {
namespace {

// Speaks just enough SMTP for one mail and keeps what it was sent.
class TinySmtpServer {
  public:
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back. Listening starts before the thread does, so a client may connect before
    // accept is reached.
    TinySmtpServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 1);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TinySmtpServer() {
        // Wakes an accept that is still waiting for a client; without it the join below would hang
        // when no mail was sent.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Received() const { return received_; }

  private:
    // Handles a single connection, then ends. The lambda named send hides the socket function of
    // that name.
    void Serve() {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        auto send = [&](const std::string& line) { write(client, line.data(), line.size()); };
        // In SMTP the server speaks first; the client waits for this greeting.
        send("220 tiny\r\n");
        std::string buffer;
        bool inData = false;
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(client, chunk, sizeof(chunk));
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(n));
            // A read may end in the middle of a line or bring several. Complete lines are taken
            // off here and the rest waits in buffer: after "DATA\r" nothing happens until the "\n"
            // arrives.
            for (size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                // Commands and mail text are kept alike, so a test can look for the envelope as
                // well as the body.
                received_ += line + "\n";
                if (inData) {
                    // A lone dot ends the mail. Other lines of the text get no answer, since a
                    // reply to each would put the conversation out of step.
                    if (line == ".") {
                        inData = false;
                        send("250 queued\r\n");
                    }
                } else if (line.starts_with("DATA")) {
                    inData = true;
                    send("354 go on\r\n");
                } else if (line.starts_with("QUIT")) {
                    send("221 bye\r\n");
                    close(client);
                    return;
                } else {
                    // Answers EHLO, MAIL FROM and RCPT TO alike. No extension is announced, so the
                    // client goes on without encryption or sign-in.
                    send("250 ok\r\n");
                }
            }
        }
        close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string received_;
};

// Gives each test a store of its own in a temporary folder, holding one account and one unsent
// recovery mail.
class MailerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's database.
        dir_ =
            std::filesystem::temp_directory_path() / ("chess-mailer-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        store_ = OpenStore("sqlite:" + (dir_ / "mail.sqlite").string(), 2);
        Account account;
        account.accountId = "00000000000000AA";
        account.entityId = "00000000000000BB";
        account.email = "player@mail.test";
        bool named = false;
        ASSERT_TRUE(store_->CreateEmailAccount(account, named));
        mail_ = {0, "player@mail.test", "Reset your password", "Open the link.", 1, false};
        // The outbox row gets its id here. The copy in mail_ must carry it, because the mailer
        // marks the mail as sent by that id.
        mail_.id = store_->CreateRecovery("hash", account.accountId, 100, mail_, {}).value();
    }
    void TearDown() override {
        // The store is closed before its database file is removed.
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Store> store_;
    OutboxMail mail_;
};

TEST_F(MailerTest, SendsOverSmtpAndMarksTheOutbox) {
    // Declared outside the block so that it outlives the mailer, whose destructor waits for a
    // delivery still under way.
    TinySmtpServer server;
    {
        Mailer mailer(
            {"smtp://127.0.0.1:" + std::to_string(server.Port()), "", "", "backend@mail.test"},
            *store_);
        ASSERT_TRUE(mailer.Configured());
        mailer.Send(mail_);
        // The mail goes out on the mailer's thread; wait for the outbox to say so.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The loop also ends after 20 seconds without success, so a broken mailer fails the check
        // below instead of hanging the test.
        while (!store_->ListOutbox(0, 10).front().sent &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_TRUE(store_->ListOutbox(0, 10).front().sent);
    const std::string received = server.Received();
    // The angle brackets are added by the mailer; the settings and the mail hold bare addresses.
    EXPECT_NE(received.find("MAIL FROM:<backend@mail.test>"), std::string::npos) << received;
    EXPECT_NE(received.find("RCPT TO:<player@mail.test>"), std::string::npos);
    EXPECT_NE(received.find("Subject: Reset your password"), std::string::npos);
    EXPECT_NE(received.find("Open the link."), std::string::npos);
}

TEST_F(MailerTest, WithoutAMailServerTheMailStaysInTheOutbox) {
    {
        // Empty settings mean an empty URL: no thread is started and Send returns at once.
        Mailer mailer({}, *store_);
        EXPECT_FALSE(mailer.Configured());
        mailer.Send(mail_);
    }
    // Read after the mailer is destroyed, so no later delivery can change the result.
    const auto mails = store_->ListOutbox(0, 10);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(mails.front().sent);
    EXPECT_EQ(mails.front().recipient, "player@mail.test");
}

}  // namespace
}  // namespace chess::backend
