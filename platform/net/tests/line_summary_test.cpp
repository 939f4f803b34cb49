/*
 * Checks how a flood of log lines is cut down: a text is written a few times per window, further
 * copies are only counted, and one line reports the count when the window closes. Two tests write
 * to LineSummary directly; the last reaches the same behaviour through NetworkLayer::Deliver. Time
 * comes from the Node's manual clock, so a window ends when a test advances that clock or destroys
 * the summary.
 */
#include "platform/net/line_summary.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/net/tests/net_test_support.h"

namespace chess::net {
namespace {

TEST(LineSummary, RepeatsOfOneTextAreCountedAndSummarisedWhenTheWindowCloses) {
    testing::Node node;
    log::LogCapture logs;
    LineSummary summary(node.scheduler, 10);
    for (int i = 0; i < 1000; ++i)
        summary.Write("noise");
    summary.Write("other");
    EXPECT_EQ(logs.Count("noise"), LineSummary::kWrittenPerWindow);
    EXPECT_EQ(logs.Count("other"), 1u);
    // 9.5 s and then 0.5 s add up to the 10 s window. Of the 1000 copies 3 were written at once,
    // which leaves the 997 of the summary line.
    node.scheduler.AdvanceBy(node.clock, 9.5);
    EXPECT_EQ(logs.Lines().size(), LineSummary::kWrittenPerWindow + 1) << "the window is open";
    node.scheduler.AdvanceBy(node.clock, 0.5);
    EXPECT_TRUE(logs.Contains("Repeated 997 more times in the last 10 s: noise"));
    EXPECT_EQ(logs.Lines().size(), LineSummary::kWrittenPerWindow + 2) << "nothing for other";
    EXPECT_FALSE(node.scheduler.SecondsUntilNextDue()) << "idle until the next line";
    // A new window writes the text again.
    summary.Write("noise");
    EXPECT_EQ(logs.Count("noise"), LineSummary::kWrittenPerWindow + 1);
}

TEST(LineSummary, AWindowTracksABoundedNumberOfTexts) {
    testing::Node node;
    log::LogCapture logs;
    {
        LineSummary summary(node.scheduler, 10);
        for (size_t i = 0; i < LineSummary::kTextsPerWindow + 500; ++i)
            summary.Write("unknown object " + std::to_string(i));
        EXPECT_EQ(logs.Lines().size(), LineSummary::kTextsPerWindow);
    }
    // The clock has not moved, so this line comes from the destructor; the capture is declared
    // outside the block to outlive it.
    EXPECT_EQ(logs.Lines().back(), "Left out 500 lines of other texts in the last 10 s")
        << "written when the summary goes";
}

TEST(NetworkLayer, AFloodOfIdenticalGarbageIsSummarisedNotWrittenEachTime) {
    testing::Node server;
    ASSERT_TRUE(server.net.StartServer("127.0.0.1", 0));
    log::LogCapture logs;
    // The leading 9 is what the layer rejects as a message kind.
    const std::vector<uint8_t> garbage{9, 1, 0, 0, 0};
    for (int i = 0; i < 12000; ++i)
        server.net.Deliver(garbage, Origin{false, 3});
    EXPECT_EQ(logs.Count("Dropped message: unknown message kind"), LineSummary::kWrittenPerWindow);
    server.scheduler.AdvanceBy(server.clock, LineSummary::kDefaultWindowSeconds);
    EXPECT_TRUE(
        logs.Contains("Repeated 11997 more times in the last 10 s: Dropped message: "
                      "unknown message kind"));
    EXPECT_LE(logs.Lines().size(), LineSummary::kWrittenPerWindow + 1);
}

}  // namespace
}  // namespace chess::net
