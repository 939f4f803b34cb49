#pragma once
// Log lines that outside traffic can repeat by the thousand (one per garbage datagram or
// malformed message): the first few lines of each text within a window are written at once,
// further identical ones in that window are only counted, and when the window closes one line
// says how many there were. A window tracks a bounded number of texts; lines of further texts
// are only counted. Nothing runs while nothing is written.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/schedule/scheduler.h"

namespace chess::net {

class LineSummary {
  public:
    static constexpr double kDefaultWindowSeconds = 10;
    // Lines of one text written as they come in each window.
    static constexpr uint64_t kWrittenPerWindow = 3;
    // Texts one window tracks.
    static constexpr size_t kTextsPerWindow = 256;

    explicit LineSummary(Scheduler& scheduler, double windowSeconds = kDefaultWindowSeconds)
        : scheduler_(scheduler), windowSeconds_(windowSeconds) {}
    // The repeats counted so far are written before it goes.
    ~LineSummary();
    LineSummary(const LineSummary&) = delete;
    LineSummary& operator=(const LineSummary&) = delete;

    void Write(std::string_view line);
    // Writes "Repeated N more times in the last S s: LINE" for every line counted in the window
    // (and "Left out N lines of other texts in the last S s") and starts a new window.
    void Flush();

  private:
    Scheduler& scheduler_;
    double windowSeconds_;
    std::map<std::string, uint64_t, std::less<>> seen_;  // line -> times in this window
    uint64_t leftOut_ = 0;                               // lines of texts beyond kTextsPerWindow
    RoutineHandle windowEnd_;
};

}  // namespace chess::net
