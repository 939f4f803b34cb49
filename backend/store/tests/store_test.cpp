// The store's own guarantees, on both databases: migrations survive a restart, concurrent
// first sign-ins of one device make one account, refused writes leave nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "backend/accounts/crypto.h"
#include "backend/store/database.h"
#include "backend/store/store.h"
#include "backend/store/tests/test_database.h"

namespace chess::backend {
namespace {

// A numbered name ("s3"), built by appending (GCC 12 warns falsely on literal + to_string).
std::string Numbered(std::string name, int number) {
    // The name is taken by value, so the caller's string stays as it was and calls can nest:
    // Numbered(Numbered("c", 2) + "-", 7) gives "c2-7".
    name += std::to_string(number);
    return name;
}

// Each test gets a fresh fixture, once for sqlite and once for postgresql, and drives the store
// through its public calls. Times are plain numbers passed in by the test, so expiry, windows and
// sweeps are checked without waiting or reading a clock. Most tests first sign in an account, then
// write, and then read back both what must be there and what a refused call must not have left.
class StoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { store_ = OpenStore(database_.Url(), 4); }

    // Fills in just the two ids, new on each call. Tests that create an account by email set the
    // address themselves.
    Account NewAccount() {
        Account account;
        account.accountId = NewId();
        account.entityId = NewId();
        return account;
    }

    // Members are destroyed in reverse order, so the store closes before the database it uses is
    // taken away.
    test::TestDatabase database_{GetParam(), "chess-store-", "store.sqlite"};
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, DataSurvivesReopeningAndMigrationsRunOnce) {
    Account account;
    ASSERT_EQ(store_->SignInWithDevice("device-1", true, NewAccount(), account),
              DeviceSignIn::Created);
    ASSERT_TRUE(store_->UpdateUserData(account.accountId, {{"MainData", "{}"}}, 10, 1));
    // The first store must be closed before the next line opens the second; assigning directly
    // would open the new one while the old one still lived.
    store_.reset();
    store_ = OpenStore(database_.Url(), 2);
    Account again;
    // The ids offered here are new, so getting the first account's id back proves that the stored
    // row was read.
    EXPECT_EQ(store_->SignInWithDevice("device-1", false, NewAccount(), again),
              DeviceSignIn::Found);
    EXPECT_EQ(again.accountId, account.accountId);
    EXPECT_EQ(store_->GetUserData(account.accountId, {}).at("MainData"), "{}");
}

TEST_P(StoreTest, ConcurrentFirstSignInsOfOneDeviceMakeOneAccount) {
    constexpr int kThreads = 8;
    // Sized in advance, and each thread writes only its own index, so the threads need no lock and
    // no element moves under them.
    std::vector<Account> accounts(kThreads);
    std::vector<DeviceSignIn> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            results[i] = store_->SignInWithDevice("shared-device", true, NewAccount(), accounts[i]);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // One thread creates the account and the other seven must receive that same one, although each
    // offered different ids.
    EXPECT_EQ(std::count(results.begin(), results.end(), DeviceSignIn::Created), 1);
    for (const Account& account : accounts)
        EXPECT_EQ(account.accountId, accounts[0].accountId);
}

TEST_P(StoreTest, RefusedWritesLeaveNothingBehind) {
    Account account;
    store_->SignInWithDevice("device-2", true, NewAccount(), account);
    // Too many keys: not even the keys before the limit are written.
    EXPECT_FALSE(
        store_->UpdateUserData(account.accountId, {{"a", "1"}, {"b", "2"}, {"c", "3"}}, 2, 1));
    EXPECT_TRUE(store_->GetUserData(account.accountId, {}).empty());
    // A statistics write that must find no server-owned value writes nothing once one exists.
    ASSERT_EQ(store_->UpdateStatistics(account.accountId, {{"Rate", 1000}}, {"Rate"}, 4),
              StatisticsResult::Written);
    EXPECT_EQ(store_->UpdateStatistics(account.accountId, {{"Wins", 0}, {"EnterCount", 3}},
                                       {"Rate", "Wins"}, 4),
              StatisticsResult::ServerOwned);
    EXPECT_EQ(store_->GetStatistics(account.accountId, {}),
              (std::vector<Statistic>{{"Rate", 1000}}));
    // Names past the cap: none of the request is written; known names may still change.
    EXPECT_EQ(store_->UpdateStatistics(account.accountId, {{"A", 1}, {"B", 2}, {"C", 3}}, {}, 3),
              StatisticsResult::TooManyNames);
    // Rate is already stored, so A is the one new name and the total just reaches the cap of 2.
    EXPECT_EQ(store_->UpdateStatistics(account.accountId, {{"A", 1}, {"Rate", 7}}, {}, 2),
              StatisticsResult::Written);
    // B would be a third name under a cap of 2. The write after it passes because A and Rate both
    // exist.
    EXPECT_EQ(store_->UpdateStatistics(account.accountId, {{"B", 1}}, {}, 2),
              StatisticsResult::TooManyNames);
    EXPECT_EQ(store_->UpdateStatistics(account.accountId, {{"A", 5}, {"Rate", 8}}, {}, 2),
              StatisticsResult::Written);
    // Statistics come back in name order: A is first although Rate was stored before it.
    EXPECT_EQ(store_->GetStatistics(account.accountId, {}),
              (std::vector<Statistic>{{"A", 5}, {"Rate", 8}}));
}

TEST_P(StoreTest, EventsOfAPlayerAreLimitedPerWindow) {
    Account account;
    store_->SignInWithDevice("device-e", true, NewAccount(), account);
    // At most 2 events later than time 100. The bound itself is outside the window, so the event
    // at 100 does not count, those at 101 and 102 fill it, and the one at 103 is refused.
    const WindowLimit limit{2, 100};
    EXPECT_TRUE(store_->AddEvent(account.accountId, "E", "{}", 100, limit));  // before the window
    EXPECT_TRUE(store_->AddEvent(account.accountId, "E", "{}", 101, limit));
    EXPECT_TRUE(store_->AddEvent(account.accountId, "E", "{}", 102, limit));
    EXPECT_FALSE(store_->AddEvent(account.accountId, "E", "{}", 103, limit));
    EXPECT_TRUE(store_->AddEvent(account.accountId, "E", "{}", 104, {}));  // no limit
    // The window now starts after 104, so none of the earlier events counts against the limit of
    // 2.
    EXPECT_TRUE(store_->AddEvent(account.accountId, "E", "{}", 105, {2, 104}));
    // Stored are those at 100, 101, 102, 104 and 105; the refused one left no row.
    EXPECT_EQ(store_->ListEvents({}).size(), 5u);
}

TEST_P(StoreTest, RecoveryTokenWorksOnceAndNotAfterExpiry) {
    Account account = NewAccount();
    account.email = "a@b.cd";
    bool named = false;
    ASSERT_TRUE(store_->CreateEmailAccount(account, named));
    OutboxMail mail{0, "a@b.cd", "subject", "body", 5, false};
    ASSERT_TRUE(store_->CreateRecovery("hash-1", account.accountId, 100, mail, {}));
    // A second request does not replace the first: both tokens stand side by side until one is
    // used.
    ASSERT_TRUE(store_->CreateRecovery("hash-2", account.accountId, 100, mail, {}));
    EXPECT_TRUE(store_->ResetPassword("hash-1", 50, "new-hash"));
    // The token was spent by the call before, well ahead of its expiry at 100, and the password
    // stays "new-hash".
    EXPECT_FALSE(store_->ResetPassword("hash-1", 50, "other-hash"));
    EXPECT_FALSE(store_->ResetPassword("hash-2", 100, "late-hash"));
    EXPECT_EQ(store_->FindAccount(account.accountId)->passwordHash, "new-hash");
    // Each recovery queued its mail, and using a token does not take the mail out of the outbox.
    EXPECT_EQ(store_->ListOutbox(0, 10).size(), 2u);
}

// A new session sweeps the account's sessions that ran out and keeps its 20 newest live
// ones, counted in creation order whatever their expiry; other accounts keep theirs.
TEST_P(StoreTest, ANewSessionSweepsExpiredOnesAndKeepsTheTwentyNewestLiveOnes) {
    Account account;
    Account other;
    store_->SignInWithDevice("device-a", true, NewAccount(), account);
    store_->SignInWithDevice("device-b", true, NewAccount(), other);
    // Runs out at 50, before the account's last session is made at 100. It belongs to the other
    // account, so that sweep must pass it by.
    store_->CreateSession("other-old", other.accountId, 50, 10);
    // 25 sessions at time 10; numbers 3 and 7 end at 60, the rest at 5000.
    for (int i = 0; i < 25; ++i) {
        const int64_t expiresAt = (i == 3 || i == 7) ? 60 : 5000;
        store_->CreateSession(Numbered("s", i), account.accountId, expiresAt, 10);
    }
    // At 100 the two have run out: of the 24 live sessions with the new one, the four oldest
    // live ones (0, 1, 2, 4) go.
    store_->CreateSession("new", account.accountId, 5000, 100);
    for (int i = 0; i < 25; ++i) {
        // Kept are 5, 6 and 8 to 24, which is 19 sessions; with "new" they fill the 20 places.
        const bool kept = i != 3 && i != 7 && i > 4;
        EXPECT_EQ(store_->FindSession(Numbered("s", i)).has_value(), kept) << i;
    }
    EXPECT_TRUE(store_->FindSession("new"));
    // FindSession still answers for a session past its expiry, so this shows that the row itself
    // was left alone.
    EXPECT_TRUE(store_->FindSession("other-old"));
}

// Many sign-ins of one account at once: each answers and, once they are done, the next one
// leaves exactly the 20 newest.
TEST_P(StoreTest, ConcurrentSessionsOfOneAccountEndWithTheTwentyNewest) {
    Account account;
    store_->SignInWithDevice("device-c", true, NewAccount(), account);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is copied, as the loop changes it while threads run; it also keeps the
        // 80 tokens, "c0-0" to "c7-9", distinct.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                store_->CreateSession(Numbered(Numbered("c", t) + "-", i), account.accountId, 5000,
                                      10);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::vector<std::string> last;
    // These are made one after another once the threads are joined, so they are newer than the 80
    // before them and must fill the 20 places alone. Expiry and time are the same throughout,
    // which leaves creation order to decide.
    for (int i = 0; i < 20; ++i) {
        last.push_back(Numbered("last", i));
        store_->CreateSession(last.back(), account.accountId, 5000, 10);
    }
    for (const auto& token : last)
        EXPECT_TRUE(store_->FindSession(token)) << token;
    for (int t = 0; t < 8; ++t) {
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(store_->FindSession(Numbered(Numbered("c", t) + "-", i)));
    }
}

TEST_P(StoreTest, APasswordResetEndsSessionsAndOtherLinksOfTheAccount) {
    Account account = NewAccount();
    account.email = "r@b.cd";
    bool named = false;
    ASSERT_TRUE(store_->CreateEmailAccount(account, named));
    Account other;
    store_->SignInWithDevice("device-o", true, NewAccount(), other);
    store_->CreateSession("session-1", account.accountId, 1000, 10);
    store_->CreateSession("session-2", account.accountId, 1000, 10);
    // A session of another account, to show that the reset ends sessions by account.
    store_->CreateSession("session-o", other.accountId, 1000, 10);
    OutboxMail mail{0, "r@b.cd", "subject", "body", 10, false};
    ASSERT_TRUE(store_->CreateRecovery("link-1", account.accountId, 100, mail, {}));
    ASSERT_TRUE(store_->CreateRecovery("link-2", account.accountId, 100, mail, {}));
    ASSERT_TRUE(store_->ResetPassword("link-1", 50, "new-hash"));
    EXPECT_FALSE(store_->FindSession("session-1"));
    EXPECT_FALSE(store_->FindSession("session-2"));
    EXPECT_TRUE(store_->FindSession("session-o"));
    // At 50 the link is still ahead of its expiry at 100, so what ended it is the reset made
    // through link-1.
    EXPECT_FALSE(store_->RecoveryTokenValid("link-2", 50));
    EXPECT_FALSE(store_->ResetPassword("link-2", 50, "second-hash"));
    // Recovery mails are limited per account in their window.
    EXPECT_TRUE(store_->CreateRecovery("link-3", account.accountId, 100, mail, {3, 5}));
    // The three mails at time 10 all fall after 5 and fill the limit of 3. Links 1 and 2 count
    // although the reset has ended them.
    EXPECT_FALSE(store_->CreateRecovery("link-4", account.accountId, 100, mail, {3, 5}));
    // With the window starting after 10, the mails made at 10 no longer count. The refused try
    // left nothing behind, so the same token can be used again.
    EXPECT_TRUE(store_->CreateRecovery("link-4", account.accountId, 100, mail, {3, 10}));
    // One mail for each of the four links; the refused request queued none.
    EXPECT_EQ(store_->ListOutbox(0, 10).size(), 4u);
}

TEST_P(StoreTest, AnAccountKeepsItsNewestSessionsInCreationOrder) {
    Account account;
    store_->SignInWithDevice("device-s", true, NewAccount(), account);
    // All within one second: the same expiry for every one.
    for (int i = 0; i < 30; ++i)
        store_->CreateSession("token-" + std::to_string(i), account.accountId, 1000, 10);
    // Of 30 tokens, 10 to 29 stay. Names could not give this answer, since "token-10" sorts before
    // "token-9" as text, and the times are all equal.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(store_->FindSession("token-" + std::to_string(i)).has_value(), i >= 10) << i;
}

TEST_P(StoreTest, AGameResultIsStoredOnceAndOnlyOnTheRecordItWasComputedFrom) {
    Account account;
    store_->SignInWithDevice("device-g", true, NewAccount(), account);
    // The basedOn fields stay empty at first, which matches an account that has no statistics or
    // progress yet.
    GameResultRecord result;
    result.accountId = account.accountId;
    result.gameHash = "game-1";
    result.createdAt = 5;
    result.userData = {{"ProgressData", "{\"battlePassPoints\":5}"}};
    result.statistics = {{"Rate", 1016}, {"Losses", 0}, {"Wins", 1}};
    result.events = {{"GameResult1", "{\"vsAI\":true}"}};
    EXPECT_EQ(store_->SaveGameResult(result), GameResultSave::Stored);
    EXPECT_TRUE(store_->IsGameStored("game-1"));
    // The same game again, but still based on an empty record: the changed record is reported even
    // though the game is already stored.
    EXPECT_EQ(store_->SaveGameResult(result), GameResultSave::RecordChanged);
    // Listed in another order than the statistics above, and still taken as the same record: the
    // comparison goes by name and value.
    result.basedOnStatistics = {{"Wins", 1}, {"Rate", 1016}, {"Losses", 0}};
    result.basedOnProgress = "{\"battlePassPoints\":5}";
    EXPECT_EQ(store_->SaveGameResult(result), GameResultSave::AlreadyStored);
    // A second game computed from the first one's record goes in; one computed from the
    // record before it does not.
    result.gameHash = "game-2";
    // basedOnStatistics still holds the first game's result, which is the current record until
    // this save replaces it.
    result.statistics = {{"Rate", 1030}, {"Losses", 0}, {"Wins", 2}};
    EXPECT_EQ(store_->SaveGameResult(result), GameResultSave::Stored);
    result.gameHash = "game-3";
    // The record now has Rate 1030 and Wins 2, while this result was computed from 1016 and 1. The
    // progress text never changed, so the statistics alone cause the refusal.
    EXPECT_EQ(store_->SaveGameResult(result), GameResultSave::RecordChanged);
    EXPECT_FALSE(store_->IsGameStored("game-3"));
    EXPECT_EQ(store_->GetStatistics(account.accountId, {}),
              (std::vector<Statistic>{{"Losses", 0}, {"Rate", 1030}, {"Wins", 2}}));
    // One event for each of the two stored games; the three refused saves added none.
    EXPECT_EQ(store_->ListEvents({}).size(), 2u);
}

TEST_P(StoreTest, TheSweepRemovesWhatServedItsPurposeAndKeepsTheRest) {
    Account account = NewAccount();
    account.email = "sweep@b.cd";
    bool named = false;
    ASSERT_TRUE(store_->CreateEmailAccount(account, named));
    // Old rows (before 1000) and current ones (after it), the sweep's cutoffs.
    store_->RecordSignInFailure("address:1.2.3.4", 500, 500);
    store_->RecordSignInFailure("address:5.6.7.8", 1900, 1900);
    // The time given here is also what the per-account mail limit counts, so each recovery below
    // sets its own.
    const auto Mail = [](int64_t at) {
        return OutboxMail{0, "sweep@b.cd", "subject", "body", at, false};
    };
    ASSERT_TRUE(store_->CreateRecovery("used-token", account.accountId, 5000, Mail(800), {}));
    // Spent long before its expiry at 5000, so the sweep can remove it only because it was used.
    // The reset also ends the account's other links, so the tokens that must reach the sweep are
    // made after it.
    ASSERT_TRUE(store_->ResetPassword("used-token", 900, "new-hash"));
    // After the reset, which ends every session the account had.
    store_->CreateSession("old-session", account.accountId, 900, 100);
    // Made at 100, while old-session is still live until 900. A time past 900 would let
    // CreateSession itself remove that one, and the sweep would have no session to count.
    store_->CreateSession("recently-expired", account.accountId, 1500, 100);
    ASSERT_TRUE(store_->CreateRecovery("expired-token", account.accountId, 950, Mail(900), {}));
    // Made within the hour the per-account mail limit counts: kept even once it has expired.
    ASSERT_TRUE(store_->CreateRecovery("counted-token", account.accountId, 1500, Mail(1200), {}));
    ASSERT_TRUE(store_->CreateRecovery("live-token", account.accountId, 5000, Mail(1900), {}));
    for (const auto& [id, giveUp] : {std::pair{"old-ticket", 900}, std::pair{"new-ticket", 1700}}) {
        TicketRecord ticket;
        ticket.ticketId = id;
        ticket.queueName = "DefaultQueue";
        ticket.entityId = NewId();
        ticket.accountId = account.accountId;
        // Equally old for both tickets, so giveUpAt decides: 900 is before the cutoff of 1000 and
        // 1700 is after it.
        ticket.createdAt = 100;
        ticket.giveUpAt = giveUp;
        store_->CreateTicket(ticket);
    }

    const SweepCutoffs cutoffs{2000, 1000, 1000, 1000};
    const SweepCounts counts = store_->Sweep(cutoffs);
    EXPECT_EQ(counts.sessions, 1);
    EXPECT_EQ(counts.failedSignIns, 1);
    // The used token and the expired one. Their mails, from 800 and 900, are the two mails counted
    // next.
    EXPECT_EQ(counts.resetTokens, 2);
    EXPECT_EQ(counts.mails, 2);
    EXPECT_EQ(counts.tickets, 1);
    // 1 session, 1 failed sign-in, 2 tokens, 2 mails and 1 ticket.
    EXPECT_EQ(counts.Total(), 7);
    EXPECT_FALSE(store_->FindSession("old-session"));
    EXPECT_TRUE(store_->FindSession("recently-expired"));
    EXPECT_EQ(store_->CountSignInFailures("address:5.6.7.8", 1000), 1);
    EXPECT_TRUE(store_->RecoveryTokenValid("live-token", 2000));
    // The mails at 1200 and 1900 fall after 1000 and fill the limit of 2. Had the sweep taken
    // counted-token, this request would slip through.
    EXPECT_FALSE(store_->CreateRecovery("one-more", account.accountId, 5000, Mail(1950),
                                        {2, 1000}));  // still counts the two of the hour
    EXPECT_EQ(store_->ListOutbox(0, 10).size(), 2u);
    EXPECT_FALSE(store_->FindTicket("old-ticket"));
    EXPECT_TRUE(store_->FindTicket("new-ticket"));
    // With the same cutoffs a second sweep finds nothing, so repeating it is harmless.
    EXPECT_EQ(store_->Sweep(cutoffs).Total(), 0);
}

TEST_P(StoreTest, StatementsRunTogetherAreAllOrNothing) {
    // The test works on the database directly, so the store is closed first.
    store_.reset();
    auto database = OpenDatabase(database_.Url(), 1);
    auto connection = database->Acquire();
    connection->RunScript("CREATE TABLE pairs (k TEXT PRIMARY KEY, v BIGINT NOT NULL)");
    const std::string_view insert = "INSERT INTO pairs (k, v) VALUES ($1, $2)";
    try {
        connection->RunWrites({{insert, {"a", int64_t{1}}}, {insert, {"a", int64_t{2}}}});
        // Reached only when no exception came. It marks the test as failed but does not stop it,
        // so the row count below is still checked.
        ADD_FAILURE() << "a repeated key must fail";
    } catch (const SqlError& error) {
        EXPECT_TRUE(error.IsConflict()) << error.what();
    }
    // The first insert was valid by itself; zero rows show that it was undone with the second.
    EXPECT_EQ(connection->Run("SELECT COUNT(*) FROM pairs", {}).front().Int(0), 0);
    // The same connection goes on working after the failure.
    connection->RunWrites({{insert, {"a", int64_t{1}}}, {insert, {"b", int64_t{2}}}});
    // 1 + 2 = 3. Had the earlier "a" survived, this list would have failed as a repeated key.
    EXPECT_EQ(connection->Run("SELECT SUM(v) FROM pairs", {}).front().Int(0), 3);
}

// The lambda names each run after its database, as in
// Stores/StoreTest.RefusedWritesLeaveNothingBehind/sqlite, so one database can be picked with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace chess::backend
