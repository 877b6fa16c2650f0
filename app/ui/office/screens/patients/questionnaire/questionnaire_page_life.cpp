/*
 * Remembers the mode switch a page came in through, so that it leaves through the same one.
 */
#include "ui/office/screens/patients/questionnaire/questionnaire_page_life.h"

#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"

namespace halvex {

void QuestionnairePageLife::enterMode(std::function<void(bool)> setMode) {
    m_setMode = setMode ? std::move(setMode) : std::function<void(bool)>([](bool on) { setQuestionnaireMode(on); });
    m_setMode(true);
}

void QuestionnairePageLife::leaveMode() {
    // Emptying the member first makes a second call, or one without enterMode, do nothing.
    if (auto setMode = std::exchange(m_setMode, {})) setMode(false);
}

}  // namespace halvex
