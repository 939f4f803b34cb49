#pragma once
// One-line debug messages. Every line goes to one process-wide sink (standard output by
// default); tests swap in a LogCapture and read the fixed texts back. Safe from any thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace chess::log {

using Sink = std::function<void(std::string_view line)>;

// Writes one line to the current sink.
void Debug(std::string_view line);

// Replaces the sink; answers the previous one. An empty sink restores standard output.
Sink SetSink(Sink sink);

// Collects every line logged while it lives (and restores the previous sink after).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view line) const;  // a line equal to this text
    size_t Count(std::string_view line) const;
    // Waits until a line equal to this text is written (by any thread) or maxSeconds pass;
    // answers whether it was.
    bool WaitFor(std::string_view line, double maxSeconds) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable written_;
    std::vector<std::string> lines_;
    Sink previous_;
};

}  // namespace chess::log
