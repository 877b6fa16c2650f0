/*
 * Builds the table of sign-in views, most of them one login page put into different states.
 * loginState turns a small change to LoginState into a setup function that finds the view model
 * below the page's root, fills both text fields and writes the changed state back. The states are
 * set directly, so no mail is requested and no sign-in is attempted by this code. The remaining
 * screens either need no setup or get an address through their model.
 */
#include "signin_screenshots.h"

#include "ui/office/screens/login/login_view_model.h"

#include <QDateTime>
#include <QQuickItem>

namespace halvex::screenshots {

namespace {

const QUrl kLogin(u"qrc:/qt/qml/Halvex/ui/office/screens/login/LoginScreen.qml"_qs);
const QUrl kSetPassword(u"qrc:/qt/qml/Halvex/ui/office/screens/login/SetPasswordScreen.qml"_qs);
const QUrl kInvite(u"qrc:/qt/qml/Halvex/ui/office/screens/login/InviteAcceptedScreen.qml"_qs);
const QUrl kNoOffice(u"qrc:/qt/qml/Halvex/ui/office/screens/login/NoOfficeScreen.qml"_qs);

// Puts the login screen's view model into a state, with an address in the field.
std::function<void(QQuickItem*)> loginState(std::function<void(LoginState&)> change, QString email = u"praxis@beispiel.de"_qs,
                                            QString password = {}) {
    // The returned function outlives this call, so it holds its own copies of the change and both
    // texts. Without a root or a view model below it, the page stays as it was built.
    return [change = std::move(change), email, password](QQuickItem* root) {
        auto* vm = root ? root->findChild<LoginViewModel*>() : nullptr;
        if (!vm) return;
        vm->emailController()->setText(email);
        vm->passwordController()->setText(password);
        // The state is copied after the texts are set and only then changed, so fields that a view
        // does not mention keep the values the view model has at that point.
        LoginState s = vm->state();
        change(s);
        vm->setState(s);
    };
}

}  // namespace

std::vector<ScreenshotView> signinScreenshotViews() {
    using S = LoginScreenState;
    // A function rather than a time, because the table is built before the setups run. The 30
    // seconds count from the moment a view is set up; a fixed time would already be 10 seconds
    // short for a view set up 10 seconds after the table was made.
    const auto in30s = [] { return QDateTime::currentDateTime().addSecs(30); };
    return {
        {u"login_link_form"_qs, kLogin, loginState([](LoginState&) {}, QString())},
        {u"login_link_form_error"_qs, kLogin, loginState([](LoginState& s) {
             // The message and its flag are set by hand, since putting the text into the field is
             // not relied on to run the check.
             s.emailError = u"Bitte gib eine gültige E-Mail-Adresse ein."_qs;
             s.showEmailError = true;
         }, u"praxis@beispiel"_qs)},
        {u"login_link_form_cooldown"_qs, kLogin, loginState([in30s](LoginState& s) { s.mailCooldownUntil = in30s(); })},
        {u"login_link_form_tester"_qs, kLogin, loginState([](LoginState& s) { s.tester = true; }, u"review@halvex.test"_qs, u"Geheim-1"_qs)},
        {u"login_sending_link"_qs, kLogin, loginState([](LoginState& s) { s.screenState = S::sendingLink; })},
        {u"login_link_sent"_qs, kLogin, loginState([in30s](LoginState& s) {
             s.screenState = S::emailSent;
             s.mailCooldownUntil = in30s();
         })},
        {u"login_password_form"_qs, kLogin, loginState([](LoginState& s) { s.screenState = S::password; }, u"praxis@beispiel.de"_qs, u"Geheim-1"_qs)},
        {u"login_password_form_busy"_qs, kLogin, loginState([](LoginState& s) {
             s.screenState = S::password;
             s.authBusy = true;
         }, u"praxis@beispiel.de"_qs, u"Geheim-1"_qs)},
        {u"login_password_form_cooldown"_qs, kLogin, loginState([](LoginState& s) {
             s.screenState = S::password;
             // 95 seconds is more than a minute, so this view covers a longer remaining time than
             // the 30 seconds used elsewhere.
             s.mailCooldownUntil = QDateTime::currentDateTime().addSecs(95);
         })},
        {u"login_registration_sent"_qs, kLogin, loginState([in30s](LoginState& s) {
             s.screenState = S::registrationSent;
             s.mailCooldownUntil = in30s();
         })},
        {u"set_password"_qs, kSetPassword, nullptr},
        {u"invite_accepted"_qs, kInvite, [](QQuickItem* root) {
             // The model is reached by property name only, so this file needs no header for its
             // type.
             if (auto* model = root ? root->property("model").value<QObject*>() : nullptr)
                 model->setProperty("email", u"neu@beispiel.de"_qs);
         }},
        {u"no_office"_qs, kNoOffice, nullptr},
    };
}

}  // namespace halvex::screenshots
