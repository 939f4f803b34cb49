/*
 * Passes each debug line to the current sink, or to standard output when none is set. One mutex
 * guards both the replacing of the sink and the calls to it, while a LogCapture installs itself as
 * the sink and guards its collected lines with a mutex of its own.
 */
#include "platform/log/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace chess::log {

namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold SinkMutex while they use this reference.
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}

void WriteToStdout(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void Debug(std::string_view line) {
    std::lock_guard lock(SinkMutex());
    // The sink runs with the mutex held, so it must not call Debug or SetSink itself.
    if (CurrentSink())
        CurrentSink()(line);
    else
        WriteToStdout(line);
}

Sink SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = SetSink([this](std::string_view line) {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        }
        written_.notify_all();
    });
}

LogCapture::~LogCapture() {
    // SetSink waits for a Debug call in progress, so the sink holding this object's pointer is out
    // of use before the members go. Nested captures must end in reverse order.
    SetSink(std::move(previous_));
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view line) const {
    return Count(line) > 0;
}

size_t LogCapture::Count(std::string_view line) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
}

bool LogCapture::WaitFor(std::string_view line, double maxSeconds) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so a line already collected answers at once.
    return written_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [&] {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    });
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace chess::log
