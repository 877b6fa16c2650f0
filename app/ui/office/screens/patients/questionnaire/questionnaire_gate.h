#pragma once

#include "ui/shared/views/dialog_host.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace halvex {

class AppLockService;
class ToastService;

// Asks for a new four-digit questionnaire PIN twice (weak PINs refused) and stores it through the app
// lock, which takes it only from an admin. While the calling screen is still there it says
// "Fragebogen-PIN gespeichert." or "Fragebogen-PIN konnte nicht gespeichert werden."; a dismissed
// dialog or a screen gone in the meantime stores and says nothing. True when the PIN was stored.
QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context);
// The same over the given services.
QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context, AppLockService& lock, ToastService& toast,
                                            DialogHost& host = DialogHost::shared());

}  // namespace halvex
