#include "platform/json/json_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace chess {
namespace {

TEST(JsonDepth, CountsNestingOfArraysAndObjectsOnly) {
    struct Case {
        std::string text;
        int maxDepth;
        bool within;
    };
    const Case cases[] = {
        {"", 0, true},
        {"5", 0, true},
        {"[]", 0, false},
        {"[]", 1, true},
        {R"({"a":[1,{"b":2}]})", 3, true},
        {R"({"a":[1,{"b":2}]})", 2, false},
        {"[][][]", 1, true},               // siblings do not add up
        {R"(["[[[[", "{{{{"])", 1, true},  // brackets inside strings do not count
        {R"(["\"[[[["])", 1, true},        // an escaped quote does not end the string
        {R"(["\\", [[]]])", 2, false},     // an escaped backslash does end the escape
        {std::string(100000, '['), 32, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NestedWithin(c.text, c.maxDepth), c.within) << c.text << " / " << c.maxDepth;
    }
}

}  // namespace
}  // namespace chess
