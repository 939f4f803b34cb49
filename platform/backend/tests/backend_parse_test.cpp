// Reading the backend's answers: records from their JSON, and answers no backend would send
// (malformed, or nested deep enough to exhaust the stack) refused before they are parsed.
#include <gtest/gtest.h>

#include "platform/backend/backend_parse.h"

namespace chess {
namespace {

TEST(BackendParse, AnswersNestedTooDeepOrMalformedAreDiscarded) {
    // The brackets are balanced, so the text is well-formed JSON and only its depth can be the
    // reason for the refusal.
    EXPECT_TRUE(backend_parse::ParseAnswer(std::string(200000, '[') + std::string(200000, ']'))
                    .is_discarded());
    EXPECT_TRUE(backend_parse::ParseAnswer(R"({"data":)").is_discarded());
    // Brackets inside a string do not count as nesting, and the escaped quote does not end the
    // string. A depth check that missed either rule could refuse an ordinary saved value.
    const auto text = backend_parse::ParseAnswer(R"({"data":{"k":"[[[[[[[[[[[[[[[[[[[[[[[[\"["}})");
    ASSERT_FALSE(text.is_discarded());
    EXPECT_EQ(text["data"]["k"], "[[[[[[[[[[[[[[[[[[[[[[[[\"[");
}

TEST(BackendParse, SignInResultWithAndWithoutDisplayName) {
    const auto named = backend_parse::SignIn(
        nlohmann::json::parse(R"({"accountId":"A","entityId":"E","newlyCreated":false,)"
                              R"("profile":{"accountId":"A","entityId":"E","displayName":"Ann"},)"
                              R"("accountInfo":{"username":"ann","email":"ann@mail.com"}})"));
    EXPECT_EQ(named.profile.displayName, "Ann");
    EXPECT_EQ(named.email, "ann@mail.com");
    // A null displayName and an absent accountInfo both end as empty optionals.
    const auto unnamed = backend_parse::SignIn(
        nlohmann::json::parse(R"({"accountId":"A","entityId":"E","newlyCreated":true,)"
                              R"("profile":{"accountId":"A","entityId":"E","displayName":null}})"));
    EXPECT_FALSE(unnamed.profile.displayName);
    EXPECT_TRUE(unnamed.newlyCreated);
    EXPECT_FALSE(unnamed.email);
    // The ids and the profile are not optional as a whole: an answer with nothing but accountId
    // throws instead of giving a half-filled result.
    EXPECT_THROW(backend_parse::SignIn(nlohmann::json::parse(R"({"accountId":"A"})")),
                 nlohmann::json::exception);
}

}  // namespace
}  // namespace chess
