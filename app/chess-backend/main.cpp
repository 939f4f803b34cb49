// chess-backend: the game backend's HTTP service. See backend/API.md for its routes.
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "backend/api/service.h"
#include "backend/api/settings.h"
#include "backend/store/store.h"
#include "platform/log/log.h"

extern char** environ;

namespace {

constexpr const char* kUsage =
    "usage: chess-backend [--listen ADDRESS:PORT] [--db URL] [--settings FILE] [--NAME VALUE]...\n"
    "The game backend: accounts, saved data, statistics, events, friends, server-side writes.\n"
    "Settings come from their defaults, then the settings file, then the environment, then\n"
    "the command line. Every setting:\n";

chess::backend::Service* running = nullptr;

void OnSignal(int) {
    // Stop only flips the server's flag and shuts its socket: safe here.
    if (running)
        running->Stop();
}

std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return env;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    const auto load =
        backend::LoadSettings(std::vector<std::string>(argv + 1, argv + argc), Environment());
    if (load.help) {
        std::fputs(kUsage, stdout);
        std::fputs(backend::SettingsHelp().c_str(), stdout);
        return 0;
    }
    if (!load.error.empty()) {
        std::fprintf(stderr, "chess-backend: %s\n%s", load.error.c_str(), kUsage);
        return 2;
    }
    const backend::Settings& settings = load.settings;
    std::unique_ptr<backend::Service> service;
    try {
        service = std::make_unique<backend::Service>(settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chess-backend: cannot open the store: %s\n", e.what());
        return 1;
    }
    const int port = service->Bind();
    if (port < 0) {
        std::fprintf(stderr, "chess-backend: cannot listen on %s\n", settings.listen.c_str());
        return 1;
    }
    const std::string host = settings.listen.substr(0, settings.listen.rfind(':'));
    log::Debug("Listening on " + host + ":" + std::to_string(port) + " with the " +
               service->GetStore().Kind() + " store");
    running = service.get();
    // A closed terminal stops the backend as SIGTERM does, so its match servers stop with it.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    service->Run();
    running = nullptr;
    log::Debug("Stopped");
    return 0;
}
