/*
 * Sorts observed latencies into histogram buckets and writes counters, gauges and histograms as
 * Prometheus text. Observe touches one bucket and the sum with relaxed atomics, and the reading
 * side adds the buckets up when asked. The writing methods append to text_, Head once per metric
 * and then its samples, so all label sets of a metric belong in one call. Label text made by
 * Labels goes between the braces unchanged.
 */
#include "backend/metrics/metrics.h"

#include <charconv>
#include <cmath>

namespace chess::backend {

namespace {

std::string Number(double value) {
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    char buffer[32];
    // Gives the shortest digits that read back as the same double, whatever the locale; 32 bytes
    // hold the longest.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void Histogram::Observe(double seconds) {
    // Bounds are inclusive: 0.02 stops at index 4, whose bound is 0.02, while 12 seconds pass all
    // 14 bounds and land in the last bucket.
    size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i])
        ++i;
    buckets_[i].fetch_add(1, std::memory_order_relaxed);
    // Whole microseconds let the sum be an integer atomic: 0.0025 s adds 2500. Negative values and
    // NaN add nothing, though they are counted in the first bucket.
    const double micros = seconds > 0 ? seconds * 1e6 : 0;
    sumMicros_.fetch_add(static_cast<uint64_t>(std::llround(micros)), std::memory_order_relaxed);
}

uint64_t Histogram::CumulativeCount(size_t i) const {
    uint64_t total = 0;
    for (size_t k = 0; k <= i && k < buckets_.size(); ++k)
        total += buckets_[k].load(std::memory_order_relaxed);
    return total;
}

double Histogram::Sum() const {
    return static_cast<double>(sumMicros_.load(std::memory_order_relaxed)) / 1e6;
}

// Pairs keep the order given. The same labels in another order make another text, and so another
// figure in a Family.
std::string Labels(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty())
            out += ',';
        out.append(name);
        out += "=\"";
        for (const char c : value) {
            // A value a"b becomes a\"b, as a bare quote would end the value early.
            if (c == '\\' || c == '"') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out;
}

// The help text is written as it is, so it must not contain a line break.
void MetricsText::Head(std::string_view name, std::string_view help, std::string_view type) {
    text_.append("# HELP ").append(name).append(" ").append(help).append("\n");
    text_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void MetricsText::Sample(std::string_view name, std::string_view suffix, std::string_view labels,
                         std::string_view value) {
    text_.append(name).append(suffix);
    if (!labels.empty())
        text_.append("{").append(labels).append("}");
    text_.append(" ").append(value).append("\n");
}

// Counts are written as integers, since a double would lose digits above 2^53.
void MetricsText::Counter(std::string_view name, std::string_view help, uint64_t value) {
    Head(name, help, "counter");
    Sample(name, "", "", std::to_string(value));
}

void MetricsText::Gauge(std::string_view name, std::string_view help, double value) {
    Head(name, help, "gauge");
    Sample(name, "", "", Number(value));
}

// Counter is spelled with its namespace because inside this class the plain name means the method.
void MetricsText::Counters(std::string_view name, std::string_view help,
                           const Family<backend::Counter>& family) {
    Head(name, help, "counter");
    // The family's shared lock is held during these calls, so the visitor must not call At on the
    // same family.
    family.ForEach([&](const std::string& labels, const backend::Counter& counter) {
        Sample(name, "", labels, std::to_string(counter.Value()));
    });
}

void MetricsText::Gauges(std::string_view name, std::string_view help,
                         const std::map<std::string, double>& values) {
    Head(name, help, "gauge");
    for (const auto& [labels, value] : values)
        Sample(name, "", labels, Number(value));
}

void MetricsText::HistogramSamples(std::string_view name, const std::string& labels,
                                   const backend::Histogram& histogram) {
    const std::string prefix = labels.empty() ? "" : labels + ",";
    // One pass more than there are bounds: the last takes HUGE_VAL, which Number writes as +Inf,
    // and its count covers every bucket.
    for (size_t i = 0; i <= backend::Histogram::kBounds.size(); ++i) {
        const double bound =
            i < backend::Histogram::kBounds.size() ? backend::Histogram::kBounds[i] : HUGE_VAL;
        Sample(name, "_bucket", prefix + "le=\"" + Number(bound) + "\"",
               std::to_string(histogram.CumulativeCount(i)));
    }
    Sample(name, "_sum", labels, Number(histogram.Sum()));
    // Read after the buckets, which only grow, so the count is not below any bucket written above.
    Sample(name, "_count", labels, std::to_string(histogram.Count()));
}

void MetricsText::Histogram(std::string_view name, std::string_view help,
                            const backend::Histogram& histogram) {
    Head(name, help, "histogram");
    HistogramSamples(name, "", histogram);
}

void MetricsText::Histograms(std::string_view name, std::string_view help,
                             const Family<backend::Histogram>& family) {
    Head(name, help, "histogram");
    family.ForEach([&](const std::string& labels, const backend::Histogram& histogram) {
        HistogramSamples(name, labels, histogram);
    });
}

}  // namespace chess::backend
