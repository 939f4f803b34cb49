// The balance tables: the seven are served as the assets have them, the export form is
// checked, and an upload needs the admin key and is what the next request reads.
#include <fstream>

#include "backend/api/balance_tables.h"
#include "backend/api/tests/multiplayer_fixture.h"
#include "data/assets_path.h"

namespace chess::backend {
namespace {

class BalanceTest : public MultiplayerTest {
  protected:
    void ConfigureMore(Settings& settings) override {
        // The process id keeps parallel test processes apart; the removal below clears what an
        // earlier process with the same id may have left.
        balanceDir_ =
            std::filesystem::temp_directory_path() / ("chess-balance-" + std::to_string(getpid()));
        std::filesystem::remove_all(balanceDir_);
        settings.balanceDir = balanceDir_.string();
        settings.adminKey = "operator-key";
    }
    // The base is torn down first, so the directory outlives whatever the base still has running.
    void TearDown() override {
        MultiplayerTest::TearDown();
        std::filesystem::remove_all(balanceDir_);
    }
    // Returns the raw result because the body is CSV, which ToAnswer would discard as invalid
    // JSON.
    httplib::Result Export(const std::string& sheetId, const std::string& format = "csv") {
        return client_->Get("/spreadsheets/d/" + sheetId + "/export?format=" + format);
    }
    httplib::Result Upload(const std::string& sheetId, const std::string& text,
                           const std::string& key, const std::string& type = "text/csv") {
        return client_->Put("/v1/admin/balance/" + sheetId, {{"X-Admin-Key", key}}, text,
                            type.c_str());
    }
    std::filesystem::path balanceDir_;
};

TEST_P(BalanceTest, ServesTheSevenTablesOfTheAssets) {
    // Without this count, a shortened id list would let the loop below pass while checking fewer
    // tables.
    ASSERT_EQ(BalanceSheetIds().size(), 7u);
    for (const std::string& id : BalanceSheetIds()) {
        const auto result = Export(id);
        ASSERT_TRUE(result) << id;
        EXPECT_EQ(result->status, 200) << id;
        EXPECT_EQ(result->body,
                  testing::ReadAll((AssetsDirectory() / "balance" / (id + ".csv")).string()))
            << id;
    }
    EXPECT_EQ(Export("no_such_table")->status, 404);
    EXPECT_EQ(Export("pieces", "xlsx")->status, 400);
    // The encoded slash would make the id the path "../backend" once decoded; it has to be treated
    // as an unknown table, not as a place on disk.
    EXPECT_EQ(client_->Get("/spreadsheets/d/..%2Fbackend/export?format=csv")->status, 404);
}

TEST_P(BalanceTest, UploadNeedsTheAdminKeyAndReplacesTheTable) {
    const std::string table =
        "Parameter,Value\nPlay switch,0\nMatch server build,tester\nKing value,10000\n"
        "Max squad power,450\nRate limit,3000";
    EXPECT_EQ(Upload("other_parameters", table, "")->status, 401);
    // Same length as the real key and different only in the last letter, so a comparison of
    // lengths or prefixes alone would fail here.
    EXPECT_EQ(Upload("other_parameters", table, "operator-kex")->status, 401);
    EXPECT_EQ(Upload("not_a_table", table, "operator-key")->status, 404);
    // The explicit length 3 keeps the zero byte and the letter after it; built from the literal
    // alone, the string would end after "a".
    EXPECT_EQ(Upload("other_parameters", std::string("a\0b", 3), "operator-key")->status, 400);
    // Shows that the refused uploads left the old table in place, and that the new text differs
    // from it, without which the check after the upload would prove nothing.
    EXPECT_NE(Export("other_parameters")->body, table);
    ASSERT_EQ(Upload("other_parameters", table, "operator-key")->status, 200);
    EXPECT_EQ(Export("other_parameters")->body, table);
    // The upload is also written to the balance directory byte for byte, under the sheet id.
    EXPECT_EQ(testing::ReadAll((balanceDir_ / "other_parameters.csv").string()), table);
}

TEST_P(BalanceTest, ATableTheMenuCouldNotApplyWholeIsRefusedWithItsRow) {
    struct Case {
        const char* sheetId;
        std::string text;
        std::string message;
    };
    // In the messages rows count from 1 below the header, but columns count from 0: in "king,x"
    // column 1 is "x", and "Common,1,70,40" has columns 0 to 3, so column 4 is missing. A final
    // newline starts one more row, which is why "Ann,900" followed by a newline fails at row 2.
    // The value 2000000000 fits a 32-bit integer, so that case tests the range and not an
    // overflow.
    const Case cases[] = {
        {"pieces", "Piece,Number,Value,Rareness\nPawn,1,10,1\nWizard,36,50,1",
         "row 2: no piece kind has the number 36"},
        {"pieces", "Piece,Number,Value,Rareness\nPawn,1,10,1\nRook,4,2000000000,1",
         "row 2: the value 2000000000 lies outside 0 to 100000"},
        {"pieces", "Piece,Number,Value,Rareness\nPawn,1,10,4",
         "row 1: no rareness class has the number 4"},
        {"ai_names", "Name,Rating\nAnn,900\n", "row 2: column 1 is missing"},
        {"ai_names", "Name,Rating\nAnn,900\nAnn,950", "row 2: the name \"Ann\" is listed twice"},
        {"rareness", "h\nCommon,1,70,40", "row 1: column 4 is missing"},
        {"before_backend", "h\nstate,1\nrate,1000", "row 3: the row is missing"},
        {"other_parameters", "h\nplay,1\nbuild,b\nking,x",
         "row 3: column 1 is not a whole number: \"x\""},
        {"after_backend", "h\nseason,s\nshop,t\nbuild,b", "row 4: the row is missing"},
    };
    for (const Case& c : cases) {
        // Read before the upload and compared after it, so a table applied in part would show.
        const std::string served = Export(c.sheetId)->body;
        const auto result = Upload(c.sheetId, c.text, "operator-key");
        ASSERT_TRUE(result) << c.text;
        EXPECT_EQ(result->status, 400) << c.text;
        const auto body = json::parse(result->body);
        EXPECT_EQ(body.value("error", ""), "TableRefused") << c.text;
        EXPECT_EQ(body.value("message", ""), c.message) << c.text;
        EXPECT_EQ(Export(c.sheetId)->body, served) << c.text;
    }
    // A table whose last row is read whole is taken, with the kinds it leaves out unchanged.
    EXPECT_EQ(
        Upload("pieces", "Piece,Number,Value,Rareness\nRook,4,100000,2", "operator-key")->status,
        200);
    // The final newline again leaves an empty last row, but here it is accepted, unlike the one in
    // ai_names that lacks a column 1.
    EXPECT_EQ(Upload("affiliate_codes", "Code\nCLUB\n", "operator-key")->status, 200);
}

TEST_P(BalanceTest, AnUploadTakesUpToTheBodyBoundWhateverItsType) {
    // Larger than the 8 KiB the server would give a form-encoded body of its own.
    std::string table = "Parameter,Value\n";
    // Each row is labelled with the size so far, which keeps the names distinct: the header is 16
    // bytes, so the rows begin "Row 16", "Row 25", "Row 34". The last row added is at most 13
    // bytes, so the table ends just past 200 KiB and well under the 256 KiB bound.
    while (table.size() < 200 * 1024)
        table += "Row " + std::to_string(table.size()) + ",1\n";
    for (const char* type : {"text/csv", "application/x-www-form-urlencoded",
                             "application/octet-stream", "application/json"}) {
        const auto result = Upload("other_parameters", table, "operator-key", type);
        ASSERT_TRUE(result) << type;
        EXPECT_EQ(result->status, 200) << type;
        EXPECT_EQ(Export("other_parameters")->body, table) << type;
    }
    // One byte over the bound, so a limit that is off by one in the generous direction is noticed.
    const std::string tooLarge(256 * 1024 + 1, 'x');
    for (const char* type : {"text/csv", "application/x-www-form-urlencoded"}) {
        const auto result = Upload("other_parameters", tooLarge, "operator-key", type);
        ASSERT_TRUE(result) << type;
        EXPECT_EQ(result->status, 413) << type;
    }
    // This table was accepted under four other types, so the refusal can only come from the
    // multipart type.
    const auto form =
        Upload("other_parameters", table, "operator-key", "multipart/form-data; boundary=xyz");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 415);
    EXPECT_EQ(Export("other_parameters")->body, table);
}

// The page of the grids and its script load only from this backend and name the seven tables.
TEST_P(BalanceTest, TheGridPageIsServedWithItsScriptAndNoOutsideSources) {
    for (const char* route : {"/admin/balance", "/admin/balance.js"}) {
        const auto result = client_->Get(route);
        ASSERT_TRUE(result) << route;
        EXPECT_EQ(result->status, 200) << route;
        EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store") << route;
        // This policy blocks every kind of source that it does not expressly allow.
        EXPECT_NE(result->get_header_value("Content-Security-Policy").find("default-src 'none'"),
                  std::string::npos)
            << route;
    }
    EXPECT_NE(client_->Get("/admin/balance")->body.find("src=\"/admin/balance.js\""),
              std::string::npos);
    const std::string script = client_->Get("/admin/balance.js")->body;
    // The quotes are part of the search, so an id that merely occurs inside a longer word does not
    // count.
    for (const std::string& id : BalanceSheetIds())
        EXPECT_NE(script.find("'" + id + "'"), std::string::npos) << id;
    // Values reach the page as text only.
    EXPECT_EQ(script.find("innerHTML"), std::string::npos);
}

CHESS_API_STORES(BalanceTest);

// Leaves the settings as MultiplayerTest makes them, with no admin key added.
class BalanceWithoutKeyTest : public MultiplayerTest {};

TEST_P(BalanceWithoutKeyTest, UploadsAreOffWithoutAnAdminKey) {
    // An empty key in the request must not match an empty setting. The answer is 403 because
    // uploads are off, whereas a wrong key gets 401 when one is set; exports stay open either way.
    const auto result =
        client_->Put("/v1/admin/balance/pieces", {{"X-Admin-Key", ""}}, "x", "text/csv");
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(client_->Get("/spreadsheets/d/pieces/export?format=csv")->status, 200);
    EXPECT_EQ(client_->Get("/admin/balance")->status, 403);
    EXPECT_EQ(client_->Get("/admin/balance.js")->status, 403);
}

CHESS_API_STORES(BalanceWithoutKeyTest);

}  // namespace
}  // namespace chess::backend
