// The figures' primitives: label values are escaped as the text format asks, an observation on
// a bound falls into that bound's bucket, and the text of a histogram is cumulative.
#include <gtest/gtest.h>

#include "backend/metrics/metrics.h"

namespace chess::backend {
namespace {

TEST(MetricsText, LabelValuesAreEscaped) {
    // The raw literals show the output character by character; the last case feeds a real newline
    // and expects a backslash followed by the letter n.
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"plain", R"(k="plain")"},
        {R"(a"b)", R"(k="a\"b")"},
        {R"(a\b)", R"(k="a\\b")"},
        {"a\nb", R"(k="a\nb")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Labels({{"k", c.value}}), c.text) << c.value;
    EXPECT_EQ(Labels({{"a", "1"}, {"b", "2"}}), R"(a="1",b="2")");
}

TEST(MetricsText, HistogramBucketsAreCumulativeAndEndInTheCount) {
    Histogram histogram;
    // The samples sit around the bounds: 0.0 and 0.001 land in the first bucket, 0.0011 just past
    // it, and 11.0 lies above the last bound, 10, so only the +Inf bucket, the count and the sum
    // include it.
    for (const double seconds : {0.0, 0.001, 0.0011, 0.02, 11.0})
        histogram.Observe(seconds);
    EXPECT_EQ(histogram.CumulativeCount(0), 2u);  // le 0.001 holds 0.001 itself
    EXPECT_EQ(histogram.CumulativeCount(1), 3u);
    EXPECT_EQ(histogram.CumulativeCount(4), 4u);  // le 0.02
    EXPECT_EQ(histogram.CumulativeCount(Histogram::kBounds.size() - 1), 4u);
    EXPECT_EQ(histogram.Count(), 5u);
    EXPECT_NEAR(histogram.Sum(), 11.0221, 1e-6);

    MetricsText text;
    text.Histogram("h", "A histogram.", histogram);
    const std::string& out = text.Text();
    EXPECT_TRUE(out.starts_with("# HELP h A histogram.\n# TYPE h histogram\n")) << out;
    EXPECT_NE(out.find("h_bucket{le=\"0.001\"} 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("h_bucket{le=\"10\"} 4\n"), std::string::npos) << out;
    // One search string spans three lines, so it also pins their order: the +Inf bucket, then the
    // sum, then the count.
    EXPECT_NE(out.find("h_bucket{le=\"+Inf\"} 5\nh_sum 11.0221\nh_count 5\n"), std::string::npos)
        << out;
}

TEST(MetricsText, FamiliesWriteEachLabelSetOnceInOrder) {
    Family<Counter> family;
    // "/b" is filled first yet expected last, so the output does not follow insertion. Both "/b"
    // calls reach one counter: 2 + 1 = 3.
    family.At(R"(route="/b")").Add(2);
    family.At(R"(route="/a")").Add();
    family.At(R"(route="/b")").Add();
    MetricsText text;
    text.Counters("c_total", "Counts.", family);
    EXPECT_EQ(text.Text(),
              "# HELP c_total Counts.\n# TYPE c_total counter\n"
              "c_total{route=\"/a\"} 1\nc_total{route=\"/b\"} 3\n");
}

}  // namespace
}  // namespace chess::backend
