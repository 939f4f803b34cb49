#pragma once
// The defaults that let the app, the match server and chess-backend find each other on one
// machine with no set-up. Each is only the default of a setting: a deployment sets its own
// title id and, above all, its own developer secret key.

namespace chess::backend_defaults {

// Where chess-backend listens and the clients look for it.
constexpr const char* kListen = "127.0.0.1:7480";
constexpr const char* kUrl = "http://127.0.0.1:7480";

// The game's title id at the backend; every sign-in carries it.
constexpr const char* kTitleId = "CHESSVARIANT";

// The developer secret key of the server-side writes (50 upper-case letters and digits).
// chess-backend refuses to listen beyond loopback with this value unless a setting allows it.
constexpr const char* kDeveloperSecretKey = "GOJOQNDBPHTYV0GNNWL85XBUH16FMA5FQ1NKCS0S60QB16I9A9";

}  // namespace chess::backend_defaults
