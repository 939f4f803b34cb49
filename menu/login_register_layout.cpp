/*
 * Builds the node tree of the sign-in form and hands back pointers into it. Small helpers give
 * headings, fields and text links their common size and style, and the builder puts the parts of
 * all four layouts into one vertical form. No layout is chosen here, so
 * LoginRegisterManager::LoadRegime has to run before the area is shown, or parts of different
 * layouts would stand together. The pointers own nothing and hold only while the tree under the
 * root lives.
 */
#include "menu/login_register_layout.h"

#include "menu/menu_style.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

// Heights add up per layout: registration takes 60 for the heading, 3 x 56 for the fields, 60 for
// the button and 40 for the link, so 328 units before the gaps and the message line.
constexpr float kFormWidth = 440;
constexpr float kFieldHeight = 56;
constexpr float kButtonHeight = 60;
constexpr float kLinkHeight = 40;
// Longest address and password the fields take (the backend's bounds).
constexpr size_t kEmailMaxLength = 254;
// Both password fields share this limit; a shorter one on the confirmation would make a long
// password impossible to repeat.
constexpr size_t kPasswordMaxLength = 128;

ui::Node& AddHeading(ui::Node& form, const char* name, const char* key) {
    ui::Node& heading = ui::AddLabel(form, name, key, {kFormWidth, 60}, 34);
    heading.text->bold = true;
    heading.color = textColor;
    return heading;
}

ui::Node& AddField(ui::Node& form, const char* name, const char* placeholderKey, bool password,
                   size_t maxLength) {
    ui::Node& field =
        ui::AddTextInput(form, name, {kFormWidth, kFieldHeight}, placeholderKey, password);
    field.textInput->maxLength = maxLength;
    return field;
}

ui::Node& AddLink(ui::Node& form, const char* name, const char* key) {
    // Zero alpha leaves the button's background invisible, so only the label shows and the control
    // reads as a link.
    ui::Node& link =
        ui::AddButton(form, name, key, {kFormWidth, kLinkHeight}, ui::Color::Hex(0, 0));
    // Relies on AddButton naming its text child "Label"; the result of Find is dereferenced at
    // once.
    ui::Node& label = *link.Find("Label");
    label.color = buttonColor;
    label.text->fontSize = 20;
    return link;
}

}  // namespace

LoginRegisterNodes BuildLoginRegisterScreen(ui::Node& root, ui::Vec2 canvasSize) {
    LoginRegisterNodes n;
    ui::Node& canvas = root.AddChild("SignIn").Stretch();
    canvas.blocksTouches = true;
    n.canvasCG = &canvas;

    ui::Node& area = ui::AddPanel(canvas, "LoginRegisterArea", canvasSize, mainBackgroundColor);
    area.Stretch();
    area.SetActive(false);
    n.LoginRegisterArea = &area;

    n.buttonBack = &ui::AddButton(area, "Back", "UI_Back", {140, 50}, mainIconColor);
    n.buttonBack->Place({0, 0}, {16, 16}, {140, 50});

    ui::Node& form = ui::AddLayout(area, "Form", ui::Layout::Axis::Vertical, {kFormWidth, 0}, 14);
    form.Place({0.5f, 0}, {0, 110}, {kFormWidth, 0});
    // The form is placed with height 0 and takes its real height from its content, which differs
    // between the layouts.
    form.layout->fitContent = true;
    form.layout->childForceExpandHeight = false;
    n.registerLabel = &AddHeading(form, "RegisterLabel", "Login_RegisterTitle");
    n.loginLabel = &AddHeading(form, "LoginLabel", "Login_LoginTitle");
    n.resetPasswordLabel = &AddHeading(form, "ResetPasswordLabel", "Login_ResetTitle");
    n.linkMailLabel = &AddHeading(form, "LinkMailLabel", "Login_LinkMailTitle");
    n.login = &AddField(form, "Email", "Login_Email", false, kEmailMaxLength);
    n.password = &AddField(form, "Password", "Login_Password", true, kPasswordMaxLength);
    n.confirmPassword =
        &AddField(form, "ConfirmPassword", "Login_ConfirmPassword", true, kPasswordMaxLength);
    n.errorMessage = &ui::AddLabel(form, "ErrorMessage", "", {kFormWidth, 56}, 20);
    n.errorMessage->text->wrap = true;
    n.errorMessage->color = warningColor;
    n.buttonLogin = &ui::AddButton(form, "ButtonLogin", "Login_SignIn", {kFormWidth, kButtonHeight},
                                   buttonColor);
    n.buttonSignUp = &ui::AddButton(form, "ButtonSignUp", "Login_SignUp",
                                    {kFormWidth, kButtonHeight}, buttonColor);
    n.buttonResetPassword = &ui::AddButton(form, "ButtonResetPassword", "Login_SendReset",
                                           {kFormWidth, kButtonHeight}, buttonColor);
    n.buttonLinkMail = &ui::AddButton(form, "ButtonLinkMail", "Login_LinkMail",
                                      {kFormWidth, kButtonHeight}, buttonColor);
    n.signUpReference = &AddLink(form, "SignUpReference", "Login_ToSignUp");
    n.resetPasswordReference = &AddLink(form, "ResetPasswordReference", "Login_ToReset");
    n.loginFromSignUpReference = &AddLink(form, "LoginFromSignUpReference", "Login_ToLogin");
    n.loginFromResetReference = &AddLink(form, "LoginFromResetReference", "Login_BackToLogin");
    return n;
}

}  // namespace chess
