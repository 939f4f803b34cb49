// The small page the recovery mail links to: a form for the new password, and its answer.
#include "backend/accounts/crypto.h"
#include "backend/accounts/validation.h"
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"

namespace chess::backend {

namespace {

// Accepts exactly 64 lowercase hex digits. An uppercase digit is refused, and so is the empty
// string that a missing parameter gives.
bool IsToken(const std::string& token) {
    return token.size() == 64 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The content goes in as it is, without escaping, so callers may pass only fixed markup or values
// already checked.
std::string Page(const std::string& content) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\">"
           "<title>Reset password</title></head><body>" +
           content + "</body></html>";
}

void SendPage(httplib::Response& res, int status, const std::string& content) {
    res.status = status;
    // The page carries the token: it must not be framed, cached or leak through a referrer.
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    // Nothing may load, scripts and styles included. form-action is named separately because
    // default-src does not cover it; 'self' lets the form post back to this server.
    res.set_header("Content-Security-Policy", "default-src 'none'; form-action 'self'");
    res.set_header("X-Frame-Options", "DENY");
    res.set_content(Page(content), "text/html; charset=utf-8");
}

// The form's action is relative, so it posts beside the address the page was opened at, even under
// a path prefix added by a proxy.
void ShowForm(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.get_param_value("token");
    // The form of the token is tested first, so a malformed one never reaches the store. The store
    // is asked by the token's hash, as in SetPassword.
    if (!IsToken(token) || !ctx.store.RecoveryTokenValid(TokenHash(token), ctx.now())) {
        return SendPage(res, 400, "<p>This link is not valid any more. Ask for a new one.</p>");
    }
    // The token is 64 hexadecimal digits (checked above), so it is safe inside the attribute.
    SendPage(res, 200,
             "<form method=\"post\" action=\"reset\">"
             "<input type=\"hidden\" name=\"token\" value=\"" +
                 token +
                 "\"><p><label>New password <input type=\"password\" name=\"password\" "
                 "minlength=\"6\" required></label></p>"
                 "<p><label>Repeat it <input type=\"password\" name=\"confirm\" minlength=\"6\" "
                 "required></label></p><p><button type=\"submit\">Set password</button></p>"
                 "</form>");
}

void SetPassword(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    // Runs before any other check, so malformed requests count as attempts too. The limiter is the
    // one named for sign-in and goes by the remote address.
    if (!ctx.signInLimiter.Allow(req.remote_addr, ctx.now())) {
        return SendPage(res, 429, "<p>Too many attempts; wait a minute.</p>");
    }
    const std::string token = req.get_param_value("token");
    const std::string password = req.get_param_value("password");
    if (!IsToken(token))
        return SendPage(res, 400, "<p>This link is not valid.</p>");
    // The form's minlength only guides the browser; a request sent without the form is checked
    // here.
    if (!IsValidPassword(password)) {
        return SendPage(res, 400, "<p>The password needs 6 to 128 characters.</p>");
    }
    // Compared before the store is called, so a mistyped repeat changes nothing and the link can
    // be tried again.
    if (password != req.get_param_value("confirm")) {
        return SendPage(res, 400, "<p>The two passwords differ.</p>");
    }
    // The token is checked again here, since it may have expired or been used after the form was
    // shown. The new password is handed over only as a hash.
    if (!ctx.store.ResetPassword(TokenHash(token), ctx.now(), HashPassword(password))) {
        return SendPage(res, 400, "<p>This link is not valid any more. Ask for a new one.</p>");
    }
    SendPage(res, 200, "<p>Your password is set. Sign in with it in the game.</p>");
}

}  // namespace

// Both routes share one path, and the method decides: GET shows the form and POST sets the
// password.
void AddResetPageRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Get("/reset", Bind(ctx, ShowForm));
    server.Post("/reset", Bind(ctx, SetPassword));
}

}  // namespace chess::backend
