#pragma once

#include "data/services/session/session_handler.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace halvex {

class AppRouter;

// The root router's side of the session handling: the router's navigator is the session's root context,
// and every session event is applied to the router's stack (each replaces the whole stack). With
// `shellAhead`, the shell is one of the pages made ahead while nobody is signed in: it is built behind
// the login page, and a sign-in shows it with its calendar instead of building it.
class SessionNavigation : public QObject {
    Q_OBJECT
public:
    // The router defaults to the process-wide one of the current root view.
    explicit SessionNavigation(std::function<AppRouter*()> router = {}, QObject* parent = nullptr, bool shellAhead = false);

    // The root view for a session handler: the router's navigator as context, its window's frames.
    SessionRootView rootView() const;
    // Applies every event of the handler from now on (until this link or the handler goes); without a
    // session the shell is made ahead from now on (with `shellAhead`).
    void follow(SessionHandler& handler);
    // SignedIn: the calendar tab unless the invitation landing page is on top; PasswordRecovery: the
    // set-password page; LoggedOut: the login page without an initial e-mail.
    void apply(SessionEvent event);

private:
    AppRouter* router() const;
    // Adds the shell to the pages made ahead, or takes it out (a page already made stays until shown).
    void makeShellAhead(bool ahead) const;

    std::function<AppRouter*()> m_router;
    bool m_shellAhead = false;
    QMetaObject::Connection m_connection;
};

}  // namespace halvex
