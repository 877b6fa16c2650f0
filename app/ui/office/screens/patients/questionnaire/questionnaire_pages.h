#pragma once

#include "ui/shared/views/standard_dialogs.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

class ServiceRegistry;

// What the questionnaire's pages share: the page number in the title, the cancel question, the lock and
// the form of address.

// "<offset + 1>/<offset + 1 + after>" followed by two blanks and the rest.
QString questionnairePageTitle(int pageOffset, int pagesAfter, const QString& rest);

// "Fragebogen abbrechen" with the text in the given form of address, "Ja, abbrechen" / "Weitermachen".
DialogAlertArgs questionnaireCancelDialog(bool formal);

// Asks the cancel question through `alert` (the dialog host when empty); true when the patient confirms.
QCoro::Task<bool> confirmQuestionnaireCancel(std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert,
                                             bool formal);

// Locks the device behind the questionnaire, where the lock service is registered.
std::function<void()> questionnaireLock(ServiceRegistry& registry);

// Whether the practice addresses its patients formally ("Sie"), read at each call.
std::function<bool()> formalAddressOf(ServiceRegistry& registry);

inline constexpr QStringView kQuestionnaireSaveFailed = u"Speichern fehlgeschlagen. Bitte erneut versuchen.";

}  // namespace halvex
