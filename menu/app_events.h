#pragma once
// The application-wide notifications of the sign-in and menu scene. One AppEvents lives for the
// whole run (the app owns it beside GameData); each scene's components subscribe while they
// live, so a listener of a closed scene is never called (its Subscription is gone).
//
// Who raises what:
//   startDataChecked  SheetLoader, when the before table has been applied; the sign-in starts
//   startDataSaved    BackendLoader, when the texts of a new account have been stored
//   loginDataLoaded   BackendLoader, when the stored texts are in the live records
//   startMenu         the sign-in flow, when the menu is ready; SheetLoader then requests the
//                     after table
//
// Usage (inside the "Menu" scene):
//   subscriptions.push_back(events.startDataChecked.Subscribe([&] { login.Start(); }));
//   events.startMenu.Raise();

#include "platform/net/signal.h"

namespace chess {

struct AppEvents {
    net::Signal<> startDataChecked;
    net::Signal<> startDataSaved;
    net::Signal<> loginDataLoaded;
    net::Signal<> startMenu;
};

}  // namespace chess
