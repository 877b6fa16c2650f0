#pragma once

#include "data/services/toast/toast_service.h"
#include "ui/shared/views/dialog_host.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace halvex {

class AppLockService;

// Questionnaire mode: every open questionnaire page counts itself in (true) and out (false) with the
// app lock; the mode holds until the last one has gone. Without an app lock in the registry (start-up
// not finished) nothing happens. While the mode is on, only toasts of questionnaire pages show.
void setQuestionnaireMode(bool active);
// Whether the context lies on a questionnaire page (an item with `questionnairePage: true` above it).
bool isInsideQuestionnairePage(QObject* context);
// Whether the practice has a questionnaire PIN; false without an app lock.
bool hasQuestionnairePin();

// Asks for a new four-digit questionnaire PIN twice (weak PINs refused) and stores it through the app
// lock, which takes it only from an admin. It says "Fragebogen-PIN gespeichert." or "Fragebogen-PIN konnte
// nicht gespeichert werden." (a failure also when the calling screen went while it was stored); a dismissed
// dialog or a screen gone before the PIN was given stores and says nothing. True when the PIN was stored.
QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context);
// The same over the given services.
QCoro::Task<bool> promptForQuestionnairePin(QPointer<QObject> context, AppLockService* lock, ToastRef toast,
                                            DialogHost* host = &DialogHost::shared());

// The check before a questionnaire opens: only a practice with a questionnaire PIN gets one, so that the
// device always comes back through that PIN. Without a PIN an admin is asked for one there and then;
// anyone else is told that an admin must set it. Then the person who starts it needs an own unlock PIN
// for the staff lock that follows (ensureOwnUnlockPin). True when the questionnaire may open.
QCoro::Task<bool> ensureQuestionnairePin(QPointer<QObject> context);
QCoro::Task<bool> ensureQuestionnairePin(QPointer<QObject> context, AppLockService* lock, ToastRef toast,
                                         DialogHost* host = &DialogHost::shared());

// Whether the acting person can unlock the staff lock after the questionnaire: with an own PIN (or in a
// test practice) at once; otherwise asked for a new one there and then, which is stored as in the
// profile. True when the person has one now.
QCoro::Task<bool> ensureOwnUnlockPin(QPointer<QObject> context, AppLockService* lock, ToastRef toast,
                                     DialogHost* host = &DialogHost::shared());

// The hint of the own-PIN prompt before a questionnaire; %1 is the PIN length.
inline constexpr QStringView kOwnPinForQuestionnaireHint =
    u"Nach dem Fragebogen entsperrst du das Gerät mit deinem eigenen PIN. Wähle einen %1-stelligen PIN — keine "
    u"drei gleichen Ziffern, keine Folge, keine Jahreszahl.";

inline constexpr QStringView kQuestionnairePinMissingMessage =
    u"Für den Fragebogen braucht die Praxis einen Fragebogen-PIN. Ein Admin kann ihn unter Praxis → Einstellungen "
    u"vergeben.";

}  // namespace halvex
