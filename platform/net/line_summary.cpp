/*
 * Logs the first few repeats of a line and counts the rest for a summary. Write opens a window
 * when none is pending; the scheduler, an outside caller or the destructor ends it through Flush.
 */
#include "platform/net/line_summary.h"

#include <cmath>

#include "platform/log/log.h"

namespace chess::net {

LineSummary::~LineSummary() {
    windowEnd_.Stop();
    Flush();
}

void LineSummary::Write(std::string_view line) {
    if (!windowEnd_)
        windowEnd_ = scheduler_.After(windowSeconds_, [this] { Flush(); });
    auto it = seen_.find(line);
    if (it == seen_.end()) {
        if (seen_.size() >= kTextsPerWindow) {
            ++leftOut_;
            return;
        }
        it = seen_.emplace(std::string(line), 0).first;
    }
    // Of 10 identical lines in a window the first 3 are logged here, and Flush reports the other
    // 7.
    if (++it->second <= kWrittenPerWindow)
        log::Debug(line);
}

void LineSummary::Flush() {
    windowEnd_.Stop();
    const std::string window = std::to_string(std::lround(windowSeconds_));
    for (const auto& [line, count] : seen_)
        if (count > kWrittenPerWindow)
            log::Debug("Repeated " + std::to_string(count - kWrittenPerWindow) +
                       " more times in the last " + window + " s: " + line);
    if (leftOut_ > 0)
        log::Debug("Left out " + std::to_string(leftOut_) + " lines of other texts in the last " +
                   window + " s");
    seen_.clear();
    leftOut_ = 0;
}

}  // namespace chess::net
