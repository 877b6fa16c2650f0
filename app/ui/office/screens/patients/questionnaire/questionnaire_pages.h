#pragma once

#include "ui/shared/views/standard_dialogs.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

// What the questionnaire's pages share: the page number in the title and the cancel question.

// "<offset + 1>/<offset + 1 + after>" followed by two blanks and the rest.
QString questionnairePageTitle(int pageOffset, int pagesAfter, const QString& rest);

// "Fragebogen abbrechen" with the text in the given form of address, "Ja, abbrechen" / "Weitermachen".
DialogAlertArgs questionnaireCancelDialog(bool formal);

// Asks the cancel question through `alert` (the dialog host when empty); true when the patient confirms.
QCoro::Task<bool> confirmQuestionnaireCancel(std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert,
                                             bool formal);

inline constexpr QStringView kQuestionnaireSaveFailed = u"Speichern fehlgeschlagen. Bitte erneut versuchen.";

}  // namespace halvex
