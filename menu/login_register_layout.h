#pragma once
// The sign-in screen's nodes: a transparent canvas (canvasCG) over the menu and, on it, the
// sign-in area: one form with the headings of its four layouts, the three fields, the message
// line, the links between the layouts, the four action controls and the back control. The
// area is also the menu's extra tab for giving the account an e-mail login and for signing in
// after signing out. LoginRegisterManager shows and hides the parts; the layout holds no
// behaviour.

#include "platform/ui/node.h"

namespace chess {

struct LoginRegisterNodes {
    ui::Node* canvasCG = nullptr;
    ui::Node* LoginRegisterArea = nullptr;
    ui::Node* registerLabel = nullptr;
    ui::Node* loginLabel = nullptr;
    ui::Node* resetPasswordLabel = nullptr;
    ui::Node* linkMailLabel = nullptr;
    ui::Node* signUpReference = nullptr;
    ui::Node* loginFromResetReference = nullptr;
    ui::Node* loginFromSignUpReference = nullptr;
    ui::Node* resetPasswordReference = nullptr;
    ui::Node* buttonSignUp = nullptr;
    ui::Node* buttonLogin = nullptr;
    ui::Node* buttonResetPassword = nullptr;
    ui::Node* buttonLinkMail = nullptr;
    ui::Node* buttonBack = nullptr;
    ui::Node* login = nullptr;  // the e-mail address
    ui::Node* password = nullptr;
    ui::Node* confirmPassword = nullptr;
    ui::Node* errorMessage = nullptr;
};

// Builds the screen under `root` for a screen of `canvasSize` world units; the area starts
// hidden.
LoginRegisterNodes BuildLoginRegisterScreen(ui::Node& root, ui::Vec2 canvasSize);

}  // namespace chess
