// What every route shares: malformed and oversized bodies, unknown routes, the health check,
// the secret key on the server routes and secrets kept out of the log.
#include "backend/api/tests/api_fixture.h"
#include "backend/store/store.h"
#include "platform/log/log.h"

namespace chess::backend {
namespace {

using SecurityTest = ApiTest;

// The player's valid session goes with every request, so that a refusal can be put down to the
// body and not to a missing sign-in.
TEST_P(SecurityTest, MalformedAndOversizedBodiesAreRefused) {
    const Player player = NewDevicePlayer("device-x");
    for (const std::string& path :
         {std::string("/v1/auth/device"), std::string("/v1/auth/email"),
          std::string("/v1/auth/register"), player.Path("/data"), player.Path("/statistics"),
          player.Path("/events"), player.Path("/friends"), player.Path("/display-name")}) {
        // A cut-off object, an array, an empty body and a bare text. The array and the text are
        // valid JSON, yet they get InvalidJson as well, because these routes take an object at the
        // top.
        for (const std::string body : {"{\"data\":", "[1,2]", "", "\"text\""}) {
            const Answer answer = PostRaw(path, body, Auth(player));
            EXPECT_EQ(answer.status, 400) << path << " " << body;
            EXPECT_EQ(answer.error(), "InvalidJson") << path << " " << body;
        }
    }
    // Deep nesting is refused before it is parsed or written out again.
    const std::string deep = R"({"name":"PieceChanged","body":{"a":)" + std::string(100000, '[') +
                             std::string(100000, ']') + "}}";
    // The body is about 200 KB and still gets InvalidJson, not BodyTooLarge: it is within the size
    // limit, so the depth check has to stop it. Recursing through 100000 levels could exhaust the
    // stack.
    EXPECT_EQ(PostRaw(player.Path("/events"), deep, Auth(player)).error(), "InvalidJson");
    EXPECT_EQ(PostRaw(player.Path("/data"),
                      R"({"data":{"k":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}})", Auth(player))
                  .status,
              200);  // brackets inside a text are only text
    // The parser would end the text at a NUL byte and take what comes before it.
    const std::string nul("\0", 1);
    // The part before the NUL is a complete JSON object, so the tail alone can cause the refusal.
    // The titleId "x" helps as well: had the first part been accepted, the error would be
    // InvalidTitleId.
    for (const auto& [path, body] :
         {std::pair{player.Path("/data"), R"({"data":{"k":"v"}})"},
          std::pair{player.Path("/events"), R"({"name":"PieceChanged","body":{}})"},
          std::pair{std::string("/v1/auth/device"), R"({"titleId":"x","deviceId":"d"})"}}) {
        for (const std::string& tail : {nul, nul + "garbage", " " + nul + "}{"}) {
            const Answer answer = PostRaw(path, body + tail, Auth(player));
            EXPECT_EQ(answer.status, 400) << path;
            EXPECT_EQ(answer.error(), "InvalidJson") << path;
        }
    }
    // 307200 spaces are not JSON either. The answer 413 shows that the size is judged before the
    // content.
    const Answer big = PostRaw(player.Path("/data"), std::string(300 * 1024, ' '), Auth(player));
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.error(), "BodyTooLarge");
    EXPECT_EQ(Get("/v1/nothing").error(), "NotFound");

    const Answer health = Get("/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body["status"], "ok");
    // The test parameter is the name of the store, so this also confirms that the service runs on
    // the store the test was started for.
    EXPECT_EQ(health.body["store"], GetParam());
}

TEST_P(SecurityTest, TheMatchServerAsksWhetherAnAccountBelongsToASession) {
    const Player player = NewDevicePlayer("device-m");
    const std::string path = "/v1/server/sessions/match-1/members/" + player.accountId;
    EXPECT_EQ(Get(path, ServerKey()).body["member"], false);
    // Membership is written straight into the store, which leaves matchmaking out of the test. The
    // same path is asked before and after, so the change from false to true comes from this line.
    service_->GetStore().AddSessionMember("match-1", player.accountId, now_);
    EXPECT_EQ(Get(path, ServerKey()).body["member"], true);
    // Membership holds for one session: joining match-1 says nothing about match-2.
    EXPECT_EQ(
        Get("/v1/server/sessions/match-2/members/" + player.accountId, ServerKey()).body["member"],
        false);
    EXPECT_EQ(Get(path, Auth(player)).error(), "WrongSecretKey");
    EXPECT_EQ(Get(path, ServerKey("GUESS")).error(), "WrongSecretKey");
    // A player's own routes do not take the key in place of a session.
    EXPECT_EQ(Get(player.Path("/profile"), ServerKey()).error(), "Forbidden");
}

TEST_P(SecurityTest, SecretsNeverReachTheLog) {
    // The capture has to exist before the first request, or the lines of the registration would be
    // missed.
    log::LogCapture capture;
    ASSERT_EQ(Register("f@mail.com", "my-password", "F").status, 200);
    EXPECT_EQ(EmailSignIn("f@mail.com", "wrong-password").status, 401);
    const Player player = FromSignIn(EmailSignIn("f@mail.com", "my-password"));
    Get(player.Path("/data"), Auth(player));
    // One request with a wrong key and one with the right key, so both the refusal and the success
    // get a chance to log what they were given.
    Get("/v1/server/outbox", ServerKey("WRONG-KEY-GUESS"));
    Get("/v1/server/outbox", ServerKey());
    for (const std::string& line : capture.Lines()) {
        for (const std::string& secret :
             {std::string("my-password"), std::string("wrong-password"), player.token,
              std::string("WRONG-KEY-GUESS"), std::string(backend_defaults::kDeveloperSecretKey)}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

// Turns on a log line per request, which the test below reads.
class LoggedRequestsTest : public ApiTest {
    void Configure(Settings& settings) override { settings.logRequests = true; }
};

TEST_P(LoggedRequestsTest, RequestLinesCarryThePathOnly) {
    log::LogCapture capture;
    const Player player = NewDevicePlayer("device-l");
    Get(player.Path("/data?keys=MainData"), Auth(player));
    // The token has the 64 characters of a real one but was not issued, so the page answers 400.
    // That refused request must be logged without its query too.
    auto reset = client_->Get(
        "/reset?token=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(reset);
    // A line is written after its answer, on the server's thread.
    EXPECT_TRUE(capture.WaitFor("GET " + player.Path("/data") + " 200", 30));
    EXPECT_TRUE(capture.WaitFor("GET /reset 400", 30));
    // Runs after both waits. Scanning earlier could pass simply because the lines were not written
    // yet.
    for (const std::string& line : capture.Lines()) {
        EXPECT_EQ(line.find(player.token), std::string::npos);
        EXPECT_EQ(line.find("token="), std::string::npos);
    }
}

CHESS_API_STORES(SecurityTest);
CHESS_API_STORES(LoggedRequestsTest);

}  // namespace
}  // namespace chess::backend
