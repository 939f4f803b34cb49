#pragma once
// An HTTP endpoint of the tests, on a free loopback port, in a thread of its own.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace chess {

// A stand-in for a local HTTP interface the match server reports to (the allocator's agent,
// the Agones SDK sidecar): an endpoint on loopback that records each request's first line
// and body and answers every request with `status`.
class HttpDouble {
  public:
    explicit HttpDouble(int status) : status_(status) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpDouble() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string Url(const std::string& path = "/agent/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void Serve() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            std::string data;
            char buffer[4096];
            size_t headerEnd = std::string::npos;
            size_t needed = 0;
            while (headerEnd == std::string::npos || data.size() < headerEnd + 4 + needed) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                data.append(buffer, static_cast<size_t>(got));
                headerEnd = data.find("\r\n\r\n");
                const size_t at = data.find("Content-Length: ");
                if (at != std::string::npos)
                    needed = std::stoul(data.substr(at + 16));
            }
            if (headerEnd != std::string::npos) {
                std::lock_guard lock(mutex_);
                requests_.push_back(data.substr(0, data.find("\r\n")) + " " +
                                    data.substr(headerEnd + 4));
            }
            const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                       " X\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope";
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int status_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace chess
