// The progress text the match server stores, and its date-times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "data/progress_text.h"

namespace chess {
namespace {

// Runs the body with the process in the given time zone.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned. The tzset after each change makes the C library take up the new zone.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        // An empty old_ means no zone was saved, so the variable is removed: glibc would read an
        // empty TZ as UTC.
        if (old_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", old_.c_str(), 1);
        tzset();
    }

  private:
    std::string old_;
};

TEST(ProgressText, WritesTheExampleForm) {
    // The recharge date is left unset and is written as the year 1 without an offset, while the
    // whole number 90 keeps its fraction as 90.0.
    ProgressData progress;
    progress.battlePassPoints = 12;
    progress.extraRatingInfo = {90, 0.06};
    EXPECT_EQ(WriteProgressText(progress),
              "{\"battlePassPoints\":12,\"extraRatingInfo\":{\"ratingDeviation\":90.0,"
              "\"volatility\":0.06},\"multiplier\":{\"rechargeDate\":\"0001-01-01T00:00:00\","
              "\"multiplier\":0},\"isReviewRequired\":false}");
}

TEST(ProgressText, ALocalMidnightIsWrittenWithItsOffsetAndReadBackAsTheSameInstant) {
    // In this POSIX notation CET-1 lies one hour east of UTC. Summer time starts on the last
    // Sunday of March, so 5 March still has the offset +01:00.
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    ProgressData progress;
    progress.extraRatingInfo = {151.51652, 0.059995984};
    // A text without an offset is taken as local time, so the zone has to be set before this line.
    // Midnight here is 23:00 UTC on 4 March.
    progress.multiplier.rechargeDate = *ReadIsoDateTime("2024-03-05T00:00:00");
    progress.multiplier.multiplier = 3;
    progress.isReviewRequired = true;
    const std::string text = WriteProgressText(progress);
    EXPECT_NE(text.find("\"rechargeDate\":\"2024-03-05T00:00:00+01:00\""), std::string::npos);
    EXPECT_EQ(ReadProgressText(text), progress);
    // Read in another zone it is the same instant.
    ZoneScope other("EST5EDT,M3.2.0,M11.1.0");
    // 23:00 UTC is 18:00 in the new zone, five hours behind, and still on 4 March. The writer uses
    // the zone of the moment, not the one the text was read with.
    EXPECT_EQ(ReadProgressText(text)->multiplier.rechargeDate, progress.multiplier.rechargeDate);
    EXPECT_EQ(WriteIsoDateTime(progress.multiplier.rechargeDate), "2024-03-04T18:00:00-05:00");
}

TEST(ProgressText, ReadingIgnoresUnknownMembersKeepsDefaultsAndRefusesWrongTypes) {
    const auto partial = ReadProgressText("{\"battlePassPoints\":7,\"extra\":1}");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->battlePassPoints, 7);
    EXPECT_TRUE(partial->multiplier.rechargeDate.IsMin());
    // The values with the right type fail on range: February 2024 has 29 days, no zone is 25 hours
    // from UTC, and 99999999999 does not fit in 32 bits.
    for (const char* bad : {"", "[]", "{\"battlePassPoints\":\"7\"}",
                            "{\"multiplier\":{\"rechargeDate\":\"2024-02-30T00:00:00\"}}",
                            "{\"multiplier\":{\"rechargeDate\":\"2024-03-05T00:00:00+25:00\"}}",
                            "{\"battlePassPoints\":99999999999}"})
        EXPECT_FALSE(ReadProgressText(bad)) << bad;
}

TEST(ProgressText, IsoDateTimesWithAZoneKeepTheirInstant) {
    // 01:00 at one hour east of UTC is midnight UTC, hence 0. In the third case the .5 is a
    // decimal fraction of a second, so 500000 microseconds.
    EXPECT_EQ(ReadIsoDateTime("1970-01-01T01:00:00+01:00")->unixMicros, 0);
    EXPECT_EQ(ReadIsoDateTime("1970-01-01T00:00:01Z")->unixMicros, 1000000);
    EXPECT_EQ(ReadIsoDateTime("1970-01-01T00:00:00.5Z")->unixMicros, 500000);
    // The year 1 without an offset is the marker for an unset date and is recognised in whatever
    // zone the test runs. The last text fails because it has a space in place of the T.
    EXPECT_TRUE(ReadIsoDateTime("0001-01-01T00:00:00")->IsMin());
    EXPECT_FALSE(ReadIsoDateTime("1970-01-01 00:00:00"));
}

}  // namespace
}  // namespace chess
