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
        balanceDir_ =
            std::filesystem::temp_directory_path() / ("chess-balance-" + std::to_string(getpid()));
        std::filesystem::remove_all(balanceDir_);
        settings.balanceDir = balanceDir_.string();
        settings.adminKey = "operator-key";
    }
    void TearDown() override {
        MultiplayerTest::TearDown();
        std::filesystem::remove_all(balanceDir_);
    }
    httplib::Result Export(const std::string& sheetId, const std::string& format = "csv") {
        return client_->Get("/spreadsheets/d/" + sheetId + "/export?format=" + format);
    }
    httplib::Result Upload(const std::string& sheetId, const std::string& text,
                           const std::string& key) {
        return client_->Put("/v1/admin/balance/" + sheetId, {{"X-Admin-Key", key}}, text,
                            "text/csv");
    }
    std::filesystem::path balanceDir_;
};

TEST_P(BalanceTest, ServesTheSevenTablesOfTheAssets) {
    ASSERT_EQ(BalanceSheetIds().size(), 7u);
    for (const std::string& id : BalanceSheetIds()) {
        const auto result = Export(id);
        ASSERT_TRUE(result) << id;
        EXPECT_EQ(result->status, 200) << id;
        EXPECT_EQ(result->body,
                  test::ReadText((AssetsDirectory() / "balance" / (id + ".csv")).string()))
            << id;
    }
    EXPECT_EQ(Export("no_such_table")->status, 404);
    EXPECT_EQ(Export("pieces", "xlsx")->status, 400);
    EXPECT_EQ(client_->Get("/spreadsheets/d/..%2Fbackend/export?format=csv")->status, 404);
}

TEST_P(BalanceTest, UploadNeedsTheAdminKeyAndReplacesTheTable) {
    const std::string table = "Parameter,Value\nPlay switch,0\nMatch server build,tester";
    EXPECT_EQ(Upload("other_parameters", table, "")->status, 401);
    EXPECT_EQ(Upload("other_parameters", table, "operator-kex")->status, 401);
    EXPECT_EQ(Upload("not_a_table", table, "operator-key")->status, 404);
    EXPECT_EQ(Upload("other_parameters", std::string("a\0b", 3), "operator-key")->status, 400);
    EXPECT_NE(Export("other_parameters")->body, table);
    ASSERT_EQ(Upload("other_parameters", table, "operator-key")->status, 200);
    EXPECT_EQ(Export("other_parameters")->body, table);
    EXPECT_EQ(test::ReadText((balanceDir_ / "other_parameters.csv").string()), table);
}

CHESS_API_STORES(BalanceTest);

class BalanceWithoutKeyTest : public MultiplayerTest {};

TEST_P(BalanceWithoutKeyTest, UploadsAreOffWithoutAnAdminKey) {
    const auto result =
        client_->Put("/v1/admin/balance/pieces", {{"X-Admin-Key", ""}}, "x", "text/csv");
    EXPECT_EQ(result->status, 403);
    EXPECT_EQ(client_->Get("/spreadsheets/d/pieces/export?format=csv")->status, 200);
}

CHESS_API_STORES(BalanceWithoutKeyTest);

}  // namespace
}  // namespace chess::backend
