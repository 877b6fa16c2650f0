#pragma once

#include <functional>
#include <utility>

namespace halvex {

// The life every questionnaire page shares: it starts once (from the arguments it was built with or from its
// route), counting itself into questionnaire mode, and counts itself out when it is disposed.
class QuestionnairePageLife {
public:
    // True the first time: the page starts now. False once it has started.
    bool start() { return !std::exchange(m_started, true); }
    bool started() const { return m_started; }
    // Counts the page into questionnaire mode over the switch (setQuestionnaireMode when empty).
    void enterMode(std::function<void(bool)> setMode);
    // Counts the page out again once, if enterMode counted it in.
    void leaveMode();

private:
    std::function<void(bool)> m_setMode;
    bool m_started = false;
};

}  // namespace halvex
