// Sign-in by device id and e-mail, registration, sessions, e-mail login, device links and the
// recovery mail, through the HTTP API.
#include "backend/api/tests/api_fixture.h"
#include "backend/store/store.h"

namespace chess::backend {
namespace {

using SignInTest = ApiTest;

// The account and entity ids stay the same from one sign-in to the next, while each sign-in issues
// a new session token.
TEST_P(SignInTest, DeviceSignInCreatesTheAccountOnceAndFindsItAfter) {
    const Answer first = DeviceSignIn("device-a");
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["newlyCreated"].get<bool>());
    EXPECT_TRUE(first.body["profile"]["displayName"].is_null());
    EXPECT_EQ(first.body["sessionToken"].get<std::string>().size(), 64u);
    const Answer again = DeviceSignIn("device-a");
    EXPECT_FALSE(again.body["newlyCreated"].get<bool>());
    EXPECT_EQ(again.body["accountId"], first.body["accountId"]);
    EXPECT_EQ(again.body["entityId"], first.body["entityId"]);
    EXPECT_NE(again.body["sessionToken"], first.body["sessionToken"]);

    // With false as the second argument an unknown device is an error and no account is made.
    // Later tests use this form to ask whether a device is linked at all.
    EXPECT_EQ(DeviceSignIn("device-unknown", false).error(), "AccountNotFound");
    EXPECT_EQ(DeviceSignIn("", true).error(), "InvalidParameter");
    EXPECT_EQ(DeviceSignIn(std::string(200, 'x'), true).error(), "InvalidParameter");
    // The device id is acceptable, so the title is the one reason to refuse.
    const Answer wrongTitle =
        Post("/v1/auth/device", {{"titleId", "OTHER"}, {"deviceId", "d"}, {"createAccount", true}});
    EXPECT_EQ(wrongTitle.status, 400);
    EXPECT_EQ(wrongTitle.error(), "InvalidTitleId");
}

TEST_P(SignInTest, RegisterThenSignInWithEmailAndPassword) {
    const Answer registered = Register("Ann.Lee@Mail.com", "secret1", "AnnLeeMailcom");
    ASSERT_EQ(registered.status, 200) << registered.body.dump();
    EXPECT_TRUE(registered.body["newlyCreated"].get<bool>());
    EXPECT_EQ(registered.body["profile"]["displayName"], "AnnLeeMailcom");

    // Written in other capitals than at registration. The address is kept in lower case, so both
    // spellings find the same account.
    const Answer signedIn = EmailSignIn("ann.lee@mail.COM", "secret1");
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_EQ(signedIn.body["accountId"], registered.body["accountId"]);
    EXPECT_FALSE(signedIn.body["newlyCreated"].get<bool>());
    EXPECT_EQ(signedIn.body["accountInfo"]["email"], "ann.lee@mail.com");

    struct Refusal {
        std::string email, password, error;
        int status;
    };
    // A wrong password and an unknown address get the same status and error, so the answer does
    // not reveal which addresses are registered.
    for (const Refusal& c :
         std::vector<Refusal>{{"ann.lee@mail.com", "wrong-password", "InvalidEmailOrPassword", 401},
                              {"nobody@mail.com", "secret1", "InvalidEmailOrPassword", 401}}) {
        const Answer answer = EmailSignIn(c.email, c.password);
        EXPECT_EQ(answer.status, c.status) << c.email;
        EXPECT_EQ(answer.error(), c.error) << c.email;
    }
    // The comparison ignores capitals here too, otherwise one address could hold two accounts. The
    // password "12345" below is under the minimum length.
    EXPECT_EQ(Register("ANN.LEE@mail.com", "secret2", "Other").error(), "EmailTaken");
    EXPECT_EQ(Register("bad-address", "secret2", "Other").error(), "InvalidParameter");
    EXPECT_EQ(Register("b@mail.com", "12345", "Other").error(), "InvalidParameter");
    // A taken display name does not stop the registration; the account starts without one.
    const Answer sameName = Register("ann.lee@mail.org", "secret3", "AnnLeeMailcom");
    // The address ends in .org this time, so the display name is the one thing that collides.
    ASSERT_EQ(sameName.status, 200);
    EXPECT_TRUE(sameName.body["profile"]["displayName"].is_null());
}

// Three failures fill the account's limit, so the fourth attempt is refused before its password
// matters.
TEST_P(SignInTest, FailedSignInsAreLimitedPerAccountForAWindow) {
    ASSERT_EQ(Register("c@mail.com", "secret1", "C").status, 200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(EmailSignIn("c@mail.com", "wrong1").status, 401);
    // Even the right password waits until the window has passed.
    EXPECT_EQ(EmailSignIn("c@mail.com", "secret1").error(), "TooManyAttempts");
    // 960 seconds carry the clock past the window, and the failures no longer count.
    now_ += 16 * 60;
    EXPECT_EQ(EmailSignIn("c@mail.com", "secret1").status, 200);
}

// Failures count for the account and also for the address they come from. Were the account's count
// alone decisive, anyone could keep a player out by guessing wrongly.
TEST_P(SignInTest, AStrangerCannotLockAPlayerOut) {
    ASSERT_EQ(Register("f@mail.com", "secret1", "F").status, 200);
    // ClientFrom gives a client that the service sees at another address than the fixture's own
    // client_.
    auto stranger = ClientFrom(2);
    for (int i = 0; i < 4; ++i)
        EmailSignInFrom(*stranger, "f@mail.com", "wrong1");
    // The right password is refused as well, so the stranger cannot learn from the answer that a
    // later guess was correct.
    EXPECT_EQ(EmailSignInFrom(*stranger, "f@mail.com", "secret1").error(), "TooManyAttempts");
    // The player's own address has not failed: its right password is heard, after a wait.
    EXPECT_EQ(EmailSignIn("f@mail.com", "secret1").status, 200);
    // While the account is past its failures, each new address has one guess in the window.
    auto other = ClientFrom(3);
    // The first request from this address gets a real verdict, here a wrong password. That uses up
    // its one guess, so the second is refused although it is right.
    EXPECT_EQ(EmailSignInFrom(*other, "f@mail.com", "wrong1").error(), "InvalidEmailOrPassword");
    EXPECT_EQ(EmailSignInFrom(*other, "f@mail.com", "secret1").error(), "TooManyAttempts");
    // Signing in successfully before did not use up the guess of the player's own address.
    EXPECT_EQ(EmailSignIn("f@mail.com", "secret1").status, 200);
    now_ += 16 * 60;
    EXPECT_EQ(EmailSignInFrom(*stranger, "f@mail.com", "secret1").status, 200);
}

TEST_P(SignInTest, FailedSignInsAreLimitedPerAddress) {
    // guess0 to guess5 are six different accounts with one failure each, so the limit per account
    // stays out of it. The seventh failure from this address is refused. None of them is
    // registered: failures on unknown addresses count too.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(EmailSignIn("guess" + std::to_string(i) + "@mail.com", "wrong1").status, 401);
    }
    EXPECT_EQ(EmailSignIn("guess9@mail.com", "wrong1").error(), "TooManyAttempts");
}

TEST_P(SignInTest, SessionsExpireAndEndWithSignOut) {
    const Player player = NewDevicePlayer("device-s");
    EXPECT_EQ(Get(player.Path("/data"), Auth(player)).status, 200);
    // No header and a token that was not issued get the same answer. An issued token past its time
    // gets SessionExpired below, which lets a client tell the two apart.
    EXPECT_EQ(Get(player.Path("/data")).error(), "NotSignedIn");
    EXPECT_EQ(Get(player.Path("/data"), {{"Authorization", "Bearer nonsense"}}).error(),
              "NotSignedIn");
    // One second past the session's lifetime of an hour.
    now_ += 3601;
    const Answer expired = Get(player.Path("/data"), Auth(player));
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.error(), "SessionExpired");

    const Player fresh = FromSignIn(DeviceSignIn("device-s"));
    // Signing out removes the session, so its token is afterwards as unknown as a made-up one:
    // NotSignedIn, not SessionExpired.
    EXPECT_EQ(Post("/v1/auth/signout", json::object(), Auth(fresh)).status, 200);
    EXPECT_EQ(Get(fresh.Path("/data"), Auth(fresh)).error(), "NotSignedIn");
}

TEST_P(SignInTest, AnAccountKeepsOnlyItsNewestSessions) {
    std::vector<Player> sessions;
    // 21 sign-ins with one device id open 21 sessions on one account, one more than it keeps. The
    // first is dropped, the second is the oldest left.
    for (int i = 0; i < 21; ++i) {
        sessions.push_back(NewDevicePlayer("device-n"));
        // Moves the clock so that each session has its own second and age alone decides which one
        // goes. The next test covers equal times.
        now_ += 1;
    }
    EXPECT_EQ(Get(sessions[0].Path("/data"), Auth(sessions[0])).error(), "NotSignedIn");
    EXPECT_EQ(Get(sessions[1].Path("/data"), Auth(sessions[1])).status, 200);
    EXPECT_EQ(Get(sessions[20].Path("/data"), Auth(sessions[20])).status, 200);
}

TEST_P(SignInTest, ManySignInsWithinASecondKeepTheNewestSessions) {
    std::vector<Player> sessions;
    // The clock stands still here, so all 30 sessions carry the same time and the order of
    // creation has to break the tie.
    for (int i = 0; i < 30; ++i)
        sessions.push_back(NewDevicePlayer("device-m"));
    for (int i = 0; i < 30; ++i) {
        // With 20 kept out of 30, sessions 0 to 9 are gone and 10 to 29 still work.
        EXPECT_EQ(Get(sessions[i].Path("/data"), Auth(sessions[i])).status, i < 10 ? 401 : 200)
            << i;
    }
}

// Two sessions of one account: ending the first must leave the second usable. Ending the first
// again is refused, as its token no longer opens anything.
TEST_P(SignInTest, SigningOutEndsOnlyTheSessionUsed) {
    const Player first = NewDevicePlayer("device-o");
    const Player second = FromSignIn(DeviceSignIn("device-o"));
    ASSERT_EQ(Post("/v1/auth/signout", json::object(), Auth(first)).status, 200);
    EXPECT_EQ(Get(first.Path("/data"), Auth(first)).error(), "NotSignedIn");
    EXPECT_EQ(Post("/v1/auth/signout", json::object(), Auth(first)).error(), "NotSignedIn");
    EXPECT_EQ(Get(second.Path("/data"), Auth(second)).status, 200);
}

TEST_P(SignInTest, EmailLoginAndDeviceLinksOfTheSignedInAccount) {
    const Player player = NewDevicePlayer("device-1");
    // One body serves three requests and meets two different refusals: the account that has it
    // already gets AccountHasEmail, another account gets EmailTaken.
    const json login = {{"email", "d@mail.com"}, {"password", "secret1"}, {"username", "dmailcom"}};
    ASSERT_EQ(Post(player.Path("/email-login"), login, Auth(player)).status, 200);
    EXPECT_EQ(Post(player.Path("/email-login"), login, Auth(player)).error(), "AccountHasEmail");
    const Player other = NewDevicePlayer("device-2");
    EXPECT_EQ(Post(other.Path("/email-login"), login, Auth(other)).error(), "EmailTaken");
    // The e-mail now leads to the account that the device created, so the login was added to it
    // and no second account came about.
    EXPECT_EQ(EmailSignIn("d@mail.com", "secret1").body["accountId"], player.accountId);

    const Answer profile = Get(player.Path("/profile"), Auth(player));
    ASSERT_EQ(profile.status, 200);
    // A reference into the answer above, so that answer has to stay alive while the checks run.
    // The e-mail is listed before the device.
    const json& linked = profile.body["profile"]["linkedAccounts"];
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0]["platform"], "Email");
    EXPECT_EQ(linked[0]["email"], "d@mail.com");
    EXPECT_EQ(linked[1]["deviceId"], "device-1");
    EXPECT_EQ(profile.body["profile"]["contactEmails"][0]["email"], "d@mail.com");
    EXPECT_EQ(Get(other.Path("/profile"), Auth(player)).error(), "Forbidden");

    // The other account's device moves over only when asked to.
    EXPECT_EQ(Post(player.Path("/devices"), {{"deviceId", "device-2"}}, Auth(player)).error(),
              "DeviceLinkedToAnotherAccount");
    EXPECT_EQ(
        Post(player.Path("/devices"), {{"deviceId", "device-2"}, {"force", true}}, Auth(player))
            .status,
        200);
    // Sign-in without creation proves the link: had the device only been taken from its old
    // account, this would be AccountNotFound.
    EXPECT_EQ(DeviceSignIn("device-2", false).body["accountId"], player.accountId);

    // The account remains reachable through its e-mail and device-2. A second unlink of the same
    // device is an error, not a silent success.
    EXPECT_EQ(Post(player.Path("/devices/unlink"), {{"deviceId", "device-1"}}, Auth(player)).status,
              200);
    EXPECT_EQ(
        Post(player.Path("/devices/unlink"), {{"deviceId", "device-1"}}, Auth(player)).error(),
        "DeviceNotLinked");
    // Creation is off so that the missing link shows. With it on, the device would simply start a
    // new account.
    EXPECT_EQ(DeviceSignIn("device-1", false).error(), "AccountNotFound");
}

TEST_P(SignInTest, RecoveryMailLeadsToAOneTimeResetPage) {
    ASSERT_EQ(Register("e@mail.com", "secret1", "E").status, 200);
    // The address is in other capitals than at registration. The mail goes to the stored spelling,
    // as the recipient below shows.
    const json request = {{"titleId", backend_defaults::kTitleId}, {"email", "E@mail.com"}};
    EXPECT_EQ(Post("/v1/auth/recovery", request).status, 200);
    // An unknown address gets the same answer and no mail.
    EXPECT_EQ(Post("/v1/auth/recovery",
                   {{"titleId", backend_defaults::kTitleId}, {"email", "unknown@mail.com"}})
                  .status,
              200);
    // Read after both requests, so a size of 1 proves that the unknown address produced no mail.
    const Answer outbox = Get("/v1/server/outbox", ServerKey());
    ASSERT_EQ(outbox.body["mails"].size(), 1u);
    EXPECT_EQ(outbox.body["mails"][0]["recipient"], "e@mail.com");
    const std::string mail = outbox.body["mails"][0]["body"];
    const size_t at = mail.find("token=");
    ASSERT_NE(at, std::string::npos);
    // Skips the 6 characters of "token=" and takes the 64 of the token. The assertion before it
    // matters, because the position is used without another check.
    const std::string token = mail.substr(at + 6, 64);

    // Opening the form does not use up the token: the same token still sets the password further
    // down.
    auto form = client_->Get(("/reset?token=" + token).c_str());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->body.find("<form"), std::string::npos);
    // Posts the form and returns the status, or 0 when no answer came, which matches none of the
    // expected statuses.
    auto reset = [&](const std::string& password, const std::string& confirm) {
        httplib::Params params{{"token", token}, {"password", password}, {"confirm", confirm}};
        auto result = client_->Post("/reset", params);
        return result ? result->status : 0;
    };
    // Two passwords that differ are refused without spending the token, so the next call can still
    // succeed with it.
    EXPECT_EQ(reset("newpass1", "different"), 400);
    EXPECT_EQ(reset("newpass1", "newpass1"), 200);
    EXPECT_EQ(reset("newpass2", "newpass2"), 400);  // used once
    EXPECT_EQ(EmailSignIn("e@mail.com", "newpass1").status, 200);
    EXPECT_EQ(EmailSignIn("e@mail.com", "secret1").status, 401);

    // A link older than its lifetime shows no form.
    ASSERT_EQ(Post("/v1/auth/recovery", request).status, 200);
    // The after parameter skips mails up to the given id, so the first entry is the mail of the
    // second request.
    const std::string second = Get("/v1/server/outbox?after=" +
                                       std::to_string(outbox.body["mails"][0]["mailId"].get<int>()),
                                   ServerKey())
                                   .body["mails"][0]["body"];
    const std::string token2 = second.substr(second.find("token=") + 6, 64);
    // 660 seconds take the link past its lifetime. This token was not used, so its age alone
    // explains the refusal.
    now_ += 11 * 60;
    auto late = client_->Get(("/reset?token=" + token2).c_str());
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 400);
}

// The reset link of the newest mail in the outbox.
std::string NewestResetToken(const Answer& outbox) {
    // The outbox lists the oldest mail first, so the newest is at the back. The outbox must not be
    // empty.
    const std::string body = outbox.body["mails"].back()["body"];
    // The mail must contain "token=": without it find returns npos, adding 6 wraps round to 5, and
    // 64 characters of unrelated text would pass for a token.
    return body.substr(body.find("token=") + 6, 64);
}

TEST_P(SignInTest, APasswordResetEndsWhatTheOldPasswordOpened) {
    // Registration opens a session as well, so the account has two before the reset, one from each
    // way in.
    const Player registered = FromSignIn(Register("g@mail.com", "secret1", "G"));
    const Player signedIn = FromSignIn(EmailSignIn("g@mail.com", "secret1"));
    const json request = {{"titleId", backend_defaults::kTitleId}, {"email", "g@mail.com"}};
    ASSERT_EQ(Post("/v1/auth/recovery", request).status, 200);
    // Read before the second request is made, otherwise both calls would return the same newest
    // mail.
    const std::string first = NewestResetToken(Get("/v1/server/outbox", ServerKey()));
    ASSERT_EQ(Post("/v1/auth/recovery", request).status, 200);
    const std::string second = NewestResetToken(Get("/v1/server/outbox", ServerKey()));
    ASSERT_NE(first, second);

    httplib::Params params{{"token", second}, {"password", "newpass1"}, {"confirm", "newpass1"}};
    auto reset = client_->Post("/reset", params);
    ASSERT_TRUE(reset);
    ASSERT_EQ(reset->status, 200);
    // The reset ends all sessions of the account, including the one opened at registration, so
    // someone who knew the old password does not stay signed in.
    for (const Player& player : {registered, signedIn})
        EXPECT_EQ(Get(player.Path("/data"), Auth(player)).error(), "NotSignedIn");
    // The first link was neither used nor too old. It is refused because a reset through the
    // second link cancels the account's other links.
    auto stale = client_->Get(("/reset?token=" + first).c_str());
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 400);
    EXPECT_EQ(EmailSignIn("g@mail.com", "newpass1").status, 200);
}

TEST_P(SignInTest, RecoveryMailsAreLimitedPerAccount) {
    ASSERT_EQ(Register("h@mail.com", "secret1", "H").status, 200);
    // From several addresses, so the per-address limit plays no part.
    for (int i = 0; i < 5; ++i) {
        // Addresses 10 to 14, one request from each. The fixture's Post helper speaks from a
        // single address, so the request is sent through the client itself.
        auto client = ClientFrom(10 + i);
        const json request = {{"titleId", backend_defaults::kTitleId}, {"email", "h@mail.com"}};
        auto answer = client->Post("/v1/auth/recovery", request.dump(), "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);  // the same answer, mail or not
    }
    // Five requests gave three mails: the limit holds for the account whichever address asks, and
    // the answers do not show it.
    EXPECT_EQ(Get("/v1/server/outbox", ServerKey()).body["mails"].size(), 3u);
    // Past the hour the account may be mailed again. The outbox keeps the earlier mails, so one
    // more makes four.
    now_ += 3601;
    ASSERT_EQ(Post("/v1/auth/recovery",
                   {{"titleId", backend_defaults::kTitleId}, {"email", "h@mail.com"}})
                  .status,
              200);
    EXPECT_EQ(Get("/v1/server/outbox", ServerKey()).body["mails"].size(), 4u);
}

TEST_P(SignInTest, DisplayNamesAreStoredComposedAndCannotHideCharacters) {
    // The same name in two spellings: é as the single character U+00E9, and as a plain e followed
    // by the combining accent U+0301. They look alike but differ in their bytes.
    const std::string composed = "Am\u00e9lie";
    const std::string decomposed = "Ame\u0301lie";
    const Answer registered = Register("i@mail.com", "secret1", decomposed);
    ASSERT_EQ(registered.status, 200);
    EXPECT_EQ(registered.body["profile"]["displayName"], composed);
    // The other spelling of the same name is the same name.
    const Player other = NewDevicePlayer("device-i");
    EXPECT_EQ(Post(other.Path("/display-name"), {{"displayName", composed}}, Auth(other)).error(),
              "DisplayNameTaken");
    // The search brings the name into composed form as well, so the decomposed spelling finds the
    // account that is stored as composed.
    const Answer friendAdded =
        Post(other.Path("/friends"), {{"displayName", decomposed}}, Auth(other));
    EXPECT_EQ(friendAdded.body["accountId"], registered.body["accountId"]);
    // Renaming composes the name just as registration does, and the answer returns the stored
    // form, not the one that was sent.
    const Answer renamed =
        Post(other.Path("/display-name"), {{"displayName", "Jose\u0301"}}, Auth(other));
    EXPECT_EQ(renamed.body["displayName"], "Jos\u00e9");
    EXPECT_EQ(Get(other.Path("/profile"), Auth(other)).body["profile"]["displayName"], "Jos\u00e9");

    for (const std::string& hidden : {
             std::string("Bob\u200b"),   // zero-width space
             std::string("\u202eevil"),  // right-to-left override
             std::string("A\u2066B"),    // left-to-right isolate
             std::string("x\u00ady"),    // soft hyphen
             std::string("a\ufeffb"),    // zero-width no-break space
             std::string("a\u3000b"),    // ideographic space
             std::string("a\u2028b"),    // line separator
             std::string("a\ue000b"),    // private use
             std::string("\u115f"),      // a filler that shows nothing
         }) {
        EXPECT_EQ(Post(other.Path("/display-name"), {{"displayName", hidden}}, Auth(other)).error(),
                  "InvalidParameter")
            << json(hidden).dump();
        // An invalid name stops the registration, whereas a name that is merely taken lets it go
        // on without one.
        EXPECT_EQ(Register("j@mail.com", "secret1", hidden).error(), "InvalidParameter");
    }
}

// A limit of 3 lets the test reach it with few requests.
class SignInLimitTest : public ApiTest {
    void Configure(Settings& settings) override { settings.signInsPerMinute = 3; }
};

TEST_P(SignInLimitTest, SignInRequestsAreLimitedPerAddress) {
    // These sign-ins all succeed and still count. This limit is on requests, apart from the limits
    // on failed passwords.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DeviceSignIn("device-r").status, 200);
    const Answer refused = DeviceSignIn("device-r");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.error(), "TooManyRequests");
    // 61 seconds move the clock past the minute, and the same address is served again.
    now_ += 61;
    EXPECT_EQ(DeviceSignIn("device-r").status, 200);
}

CHESS_API_STORES(SignInTest);
CHESS_API_STORES(SignInLimitTest);

}  // namespace
}  // namespace chess::backend
