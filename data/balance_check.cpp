/*
 * Picks the converter that belongs to a table's file name and runs it as a trial. The converters
 * write into the records they are handed, so each entry gives its converter locals or copies that
 * vanish afterwards, and only the outcome is returned.
 */
#include "data/balance_check.h"

#include <functional>

#include "data/app_version.h"
#include "data/default_balance.h"

namespace chess {

ConversionOutcome CheckBalanceTable(std::string_view tableFile, const Table& table,
                                    const GameData& content) {
    using Check = std::function<ConversionOutcome()>;
    struct Entry {
        const char* file;
        Check check;
    };
    // The checks capture the arguments by reference, which holds because they run before this
    // function returns. Copies are made inside a check, so only the chosen one pays for them.
    const Entry entries[] = {
        {kBeforeBackendTableFile,
         [&] {
             int startRate = 0;
             ProgressData progress;
             return ConversionOutcome(ConvertTableToParametersBeforeBackendLoader(
                 table, AppVersion(), startRate, progress));
         }},
        {kAINamesTableFile,
         [&] {
             AINames names;
             return ConvertTableToAINames(table, names);
         }},
        {kPiecesTableFile,
         [&] {
             // Starts from the content's kinds because the converter only updates kinds already
             // present; an empty record would refuse every row.
             AllPieceTypeParameters pieces = content.allPieceTypeParameters;
             return ConvertTableToPiecesBalance(table, pieces);
         }},
        {kRarenessTableFile,
         [&] {
             AllRarenessTypeParameters rareness = content.allRarenessTypeParameters;
             return ConvertTableToRarenessBalance(table, rareness);
         }},
        {kOtherParametersTableFile,
         [&] {
             AllPieceTypeParameters pieces = content.allPieceTypeParameters;
             GamePlayParameters play;
             return ConversionOutcome(ConvertTableToOtherParameters(table, pieces, play));
         }},
        {kAffiliateCodesTableFile,
         [&] {
             AffiliateCodes codes;
             return ConvertTableToAffiliateCodes(table, codes);
         }},
        {kAfterBackendTableFile,
         [&] { return ConversionOutcome(ConvertTableToParametersAfterBackendLoader(table, {})); }},
    };
    // tableFile is a string_view, so this compares the characters, not the pointers.
    for (const Entry& e : entries)
        if (e.file == tableFile)
            return e.check();
    ConversionOutcome unknown;
    unknown.failure = "no balance table is kept in " + std::string(tableFile);
    return unknown;
}

}  // namespace chess
