/*
 * Fetches two balance tables as CSV over HTTP and writes their values into the GameData the caller
 * owns. Load queues both requests, and each answer with status 200 goes to its Apply method, which
 * converts into copies and touches gameData_ only when the conversion completed. The tables
 * succeed or fail independently, so one may be applied while the other keeps its old values.
 */
#include "match/server_balance.h"

#include <filesystem>

#include "data/balance_converters.h"
#include "data/default_balance.h"
#include "platform/log/log.h"

namespace chess {

namespace {

// Drops the folder and the extension, so a path ending in pieces.csv gives "pieces".
std::string SheetId(const char* tableFile) {
    return std::filesystem::path(tableFile).stem().string();
}

}  // namespace

ServerBalance::ServerBalance(Scheduler& scheduler, std::string backendUrl, GameData& gameData,
                             long timeoutSeconds)
    : backendUrl_(std::move(backendUrl)), gameData_(gameData), http_(scheduler, timeoutSeconds) {}

std::string ServerBalance::TableUrl(const std::string& backendUrl, const std::string& sheetId) {
    return backendUrl + "/spreadsheets/d/" + sheetId + "/export?format=csv";
}

void ServerBalance::Load(std::function<void(bool)> done) {
    // Both answers arrive in request order; the second reports for both.
    auto piecesApplied = std::make_shared<bool>(false);
    // The flag is shared by both callbacks, since a local of Load would be gone by the time they
    // run.
    http_.Send({"GET", TableUrl(backendUrl_, SheetId(kPiecesTableFile)), {}, ""},
               [this, piecesApplied](const HttpAnswer& answer) {
                   *piecesApplied = answer.status == 200 && ApplyPieces(answer.body);
                   if (!*piecesApplied)
                       log::Debug(
                           "Error: the pieces table was not read from the backend; the "
                           "values so far hold");
               });
    http_.Send({"GET", TableUrl(backendUrl_, SheetId(kOtherParametersTableFile)), {}, ""},
               [this, piecesApplied, done](const HttpAnswer& answer) {
                   const bool applied = answer.status == 200 && ApplyOtherParameters(answer.body);
                   if (!applied)
                       log::Debug(
                           "Error: the other-parameters table was not read from the "
                           "backend; the values so far hold");
                   else
                       log::Debug("Balance tables read from the backend: maxSquadPower " +
                                  std::to_string(gameData_.allPieceTypeParameters.maxSquadPower) +
                                  ", rateLimit " +
                                  std::to_string(gameData_.gamePlayParameters.rateLimit));
                   // An empty done is allowed. A failed pieces table does not stop the second one
                   // from being applied, but done then gets false.
                   if (done)
                       done(*piecesApplied && applied);
               });
}

bool ServerBalance::ApplyPieces(const std::string& csv) {
    AllPieceTypeParameters pieces = gameData_.allPieceTypeParameters;
    if (!ConvertTableToPiecesBalance(GetTable(csv), pieces).completed)
        return false;
    gameData_.allPieceTypeParameters = pieces;
    return true;
}

bool ServerBalance::ApplyOtherParameters(const std::string& csv) {
    AllPieceTypeParameters pieces = gameData_.allPieceTypeParameters;
    GamePlayParameters play = gameData_.gamePlayParameters;
    if (!ConvertTableToOtherParameters(GetTable(csv), pieces, play).completed)
        return false;
    // Only these three values are taken from the copies. Whatever else the converter may change in
    // them is dropped, so the piece values set by ApplyPieces stay as they are.
    gameData_.allPieceTypeParameters.maxSquadPower = pieces.maxSquadPower;
    gameData_.allPieceTypeParameters.visualKingValue = pieces.visualKingValue;
    gameData_.gamePlayParameters.rateLimit = play.rateLimit;
    return true;
}

}  // namespace chess
