// The balance tables in the spreadsheet service's export form, and the operator's upload.
#include "backend/accounts/crypto.h"
#include "backend/api/balance_tables.h"
#include "backend/api/multiplayer.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

void Export(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const std::string sheetId = req.matches[1];
    if (req.get_param_value("format") != "csv")
        return InvalidParameter(res, "format (only csv)");
    const auto text = ReadBalanceTable(BalanceFolder(mp.ctx.settings.balanceDir), sheetId);
    if (!text)
        return SendError(res, {404, "SheetNotFound", "No table has this sheet id."});
    res.status = 200;
    res.set_content(*text, "text/csv; charset=utf-8");
}

// A table is text: a NUL byte means the upload is something else.
bool IsTableText(const std::string& text) {
    return text.find('\0') == std::string::npos;
}

// The body is read here rather than by the server, which would cut form-encoded bodies far
// below max-body-bytes and parse them as fields: a table takes the same bound whatever type
// the sender names.
void Upload(Multiplayer& mp, const httplib::Request& req, httplib::Response& res,
            const httplib::ContentReader& reader) {
    if (req.is_multipart_form_data()) {
        return SendError(res, {415, "UnsupportedMediaType",
                               "A table is sent as the body itself, not as a form."});
    }
    // Read before any refusal, so that the connection's next request starts after this body.
    const size_t bound = static_cast<size_t>(mp.ctx.settings.maxBodyBytes);
    std::string table;
    const bool whole = reader([&](const char* data, size_t length) {
        if (table.size() + length > bound)
            return false;
        table.append(data, length);
        return true;
    });
    if (!whole) {
        log::Debug("Balance table upload refused: the body is too large or incomplete");
        return SendError(res, {413, "BodyTooLarge", "The request body is too large."});
    }
    const std::string& key = mp.ctx.settings.adminKey;
    if (key.empty() || mp.ctx.settings.balanceDir.empty()) {
        return SendError(res, {403, "UploadsOff", "Table uploads are off on this backend."});
    }
    if (!SecretEquals(req.get_header_value("X-Admin-Key"), key)) {
        log::Debug("Balance table upload refused: wrong admin key");
        return SendError(res, {401, "WrongAdminKey", "The admin key is missing or wrong."});
    }
    const std::string sheetId = req.matches[1];
    if (!IsBalanceSheetId(sheetId))
        return SendError(res, {404, "SheetNotFound", "No table has this sheet id."});
    if (!IsTableText(table))
        return InvalidParameter(res, "table text");
    // A table the menu could not apply whole is refused; the served table stays as it was.
    if (auto failure = CheckUploadedTable(sheetId, table)) {
        log::Debug("Balance table refused: " + sheetId + ": " + *failure);
        return SendError(res, {400, "TableRefused", *failure});
    }
    if (!WriteBalanceTable(mp.ctx.settings.balanceDir, sheetId, table)) {
        log::Debug("Balance table upload failed: cannot write the table");
        return SendError(res, {500, "InternalError", "The table could not be written."});
    }
    log::Debug("Balance table replaced: " + sheetId);
    SendJson(res, {{"sheetId", sheetId}, {"bytes", table.size()}});
}

}  // namespace

void AddBalanceRoutes(httplib::Server& server, Multiplayer& mp) {
    server.Get(R"(/spreadsheets/d/([A-Za-z0-9_-]{1,64})/export)", Bind(mp, Export));
    server.Put(R"(/v1/admin/balance/([A-Za-z0-9_-]{1,64}))",
               [&mp](const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& reader) { Upload(mp, req, res, reader); });
}

}  // namespace chess::backend
