// chess-backend: the game backend's HTTP service. See backend/API.md for its routes.
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "backend/api/service.h"
#include "backend/api/settings.h"
#include "backend/store/store.h"
#include "platform/log/log.h"
#include "platform/options/option_table.h"

namespace {

const chess::options::Program kProgram{
    "chess-backend", "[--listen ADDRESS:PORT] [--db URL] [--settings FILE] [--NAME VALUE]...",
    "The game backend: accounts, saved data, statistics, events, friends, server-side writes.\n"
    "Settings come from their defaults, then the settings file, then the environment, then\n"
    "the command line."};

// A signal handler receives only the signal's number, so it finds the service through this
// pointer. It is null except while main has a bound service to run.
chess::backend::Service* running = nullptr;

void OnSignal(int) {
    // Stop only flips the server's flag and shuts its socket: safe here.
    if (running)
        running->Stop();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    const auto load = backend::LoadSettings(std::vector<std::string>(argv + 1, argv + argc),
                                            options::ProcessEnvironment());
    if (load.help)
        return options::PrintHelp(kProgram, backend::SettingsHelp());
    if (!load.error.empty())
        return options::Refuse(kProgram, load.error);
    const backend::Settings& settings = load.settings;
    std::unique_ptr<backend::Service> service;
    try {
        // Opening the store can throw, which ends the program with 1 before any port is taken. The
        // pointer is declared outside the try block so that the service outlives it.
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
    // The last colon is the cut, so an address that contains colons stays whole. The port in the
    // log is the one Bind returned, not the text of the setting.
    const std::string host = settings.listen.substr(0, settings.listen.rfind(':'));
    log::Debug("Listening on " + host + ":" + std::to_string(port) + " with the " +
               service->GetStore().Kind() + " store");
    // Set before the handlers are installed, so a signal that reaches them finds a service to
    // stop.
    running = service.get();
    // A closed terminal stops the backend as SIGTERM does, so its match servers stop with it.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    service->Run();
    // The handlers stay installed after Run; clearing the pointer makes a late signal do nothing
    // while the service is destroyed.
    running = nullptr;
    log::Debug("Stopped");
    return 0;
}
