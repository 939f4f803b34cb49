#pragma once
// Figures an operator scrapes, in the Prometheus text format. Raising one is cheap enough for
// every request: counters and histogram buckets are relaxed atomics, and the figure of a label
// set is found under a shared lock that is taken exclusively only the first time the set is
// seen. Reading them (a scrape) never stops the writers.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace chess::backend {

class Counter {
  public:
    void Add(uint64_t n = 1) { value_.fetch_add(n, std::memory_order_relaxed); }
    uint64_t Value() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<uint64_t> value_{0};
};

// A latency histogram over fixed bounds in seconds, from 1 ms to 10 s: the answers of the
// backend are judged against tens of milliseconds, an allocation against seconds.
class Histogram {
  public:
    static constexpr std::array<double, 14> kBounds = {
        0.001, 0.0025, 0.005, 0.01, 0.02, 0.03, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5, 5.0, 10.0};

    void Observe(double seconds);
    // Observations at most kBounds[i] (i == kBounds.size(): all of them).
    uint64_t CumulativeCount(size_t i) const;
    uint64_t Count() const { return CumulativeCount(kBounds.size()); }
    double Sum() const;

  private:
    // Not cumulative; the last one holds what lies above every bound, so the count is their
    // sum and a scrape never shows a bucket above the count.
    std::array<std::atomic<uint64_t>, kBounds.size() + 1> buckets_{};
    std::atomic<uint64_t> sumMicros_{0};
};

// One figure per label set, the set written as the format's label text (`route="/x",code="200"`,
// see Labels).
template <typename Figure>
class Family {
  public:
    Figure& At(const std::string& labels) {
        {
            std::shared_lock lock(mutex_);
            if (const auto found = figures_.find(labels); found != figures_.end())
                return *found->second;
        }
        std::unique_lock lock(mutex_);
        auto& slot = figures_[labels];
        if (!slot)
            slot = std::make_unique<Figure>();
        return *slot;
    }

    // Calls visit(labels, figure) in label order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        std::shared_lock lock(mutex_);
        for (const auto& [labels, figure] : figures_)
            visit(labels, *figure);
    }

  private:
    mutable std::shared_mutex mutex_;
    std::map<std::string, std::unique_ptr<Figure>> figures_;
};

// `name="value"` pairs, joined by commas, the values escaped as the format asks.
std::string Labels(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

// Writes the text format: each family's HELP and TYPE lines, then its samples.
class MetricsText {
  public:
    void Counter(std::string_view name, std::string_view help, uint64_t value);
    void Gauge(std::string_view name, std::string_view help, double value);
    void Counters(std::string_view name, std::string_view help,
                  const Family<backend::Counter>& family);
    // Gauges by label text.
    void Gauges(std::string_view name, std::string_view help,
                const std::map<std::string, double>& values);
    void Histogram(std::string_view name, std::string_view help,
                   const backend::Histogram& histogram);
    void Histograms(std::string_view name, std::string_view help,
                    const Family<backend::Histogram>& family);

    const std::string& Text() const { return text_; }

  private:
    void Head(std::string_view name, std::string_view help, std::string_view type);
    void Sample(std::string_view name, std::string_view suffix, std::string_view labels,
                std::string_view value);
    void HistogramSamples(std::string_view name, const std::string& labels,
                          const backend::Histogram& histogram);

    std::string text_;
};

}  // namespace chess::backend
