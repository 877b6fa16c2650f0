#pragma once

#include "ui/shared/views/standard_dialogs.h"

#include <QString>

namespace halvex {

// What the questionnaire's pages share: the page number in the title and the cancel question.

// "<offset + 1>/<offset + 1 + after>" followed by two blanks and the rest.
QString questionnairePageTitle(int pageOffset, int pagesAfter, const QString& rest);

// "Fragebogen abbrechen" with the text in the given form of address, "Ja, abbrechen" / "Weitermachen".
DialogAlertArgs questionnaireCancelDialog(bool formal);

inline constexpr QStringView kQuestionnaireSaveFailed = u"Speichern fehlgeschlagen. Bitte erneut versuchen.";

}  // namespace halvex
