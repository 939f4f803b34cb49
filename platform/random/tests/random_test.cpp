/*
 * Checks the draws, the shuffle and the UUID text with fixed seeds, so a pass or failure repeats
 * from run to run; only TickSeed16 reads the real clock. Where chance matters, the tests draw far
 * more often than there are outcomes.
 */
#include "platform/random/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace chess {
namespace {

TEST(Random, SameSeedSameDraws) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Range(0, 100), b.Range(0, 100));
}

TEST(Random, RangeStaysInBoundsAndEmptyRangeGivesLow) {
    Random r(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    // With 2000 draws over 3, 4, 5 and 6, a missing value would point to a wrong range and not to
    // bad luck.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Shuffle, KeepsTheEntriesAndLeavesShortListsAlone) {
    Random r(7);
    std::vector<int> empty;
    EXPECT_TRUE(Shuffle(empty, r).empty());
    std::vector<int> one{9};
    EXPECT_EQ(Shuffle(one, r), std::vector<int>{9});

    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    auto copy = list;
    Shuffle(list, r);
    // Sorting both sides compares the entries and ignores their order, so a lost or doubled one
    // shows.
    std::sort(copy.begin(), copy.end());
    auto sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, copy);
}

TEST(Shuffle, EveryOrderOfThreeAppears) {
    Random r(3);
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 600; ++i) {
        std::vector<int> list{1, 2, 3};
        orders.insert(Shuffle(list, r));
    }
    // Three entries have 3 * 2 * 1 = 6 orders.
    EXPECT_EQ(orders.size(), 6u);
}

TEST(Random, TickSeedFitsIn16Bits) {
    EXPECT_LT(TickSeed16(), 65536u);
}

TEST(Uuid, HasTheUsualTextForm) {
    Random r(5);
    // 8-4-4-4-12 lowercase hexadecimal digits, version 4, RFC 4122 variant.
    auto isForm = [](const std::string& id) {
        if (id.size() != 36)
            return false;
        for (size_t i = 0; i < id.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            const char c = id[i];
            // Fails both for a dash out of place and for a missing one.
            if (dash != (c == '-'))
                return false;
            if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }
        // Index 14 opens the third group and holds the version; index 19 opens the fourth and
        // holds the variant.
        return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
    };
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string id = NewUuid(r);
        EXPECT_TRUE(isForm(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace chess
