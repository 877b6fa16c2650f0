/*
 * Keeps questionnaire mode on from construction until disposal for the page that asks for the
 * tablet back. The mode switch, the lock and the form of address come in as callbacks, filled from
 * the registry by default. Whichever way the page ends, the lock is called while the mode is still
 * on, and only then is the mode switched off.
 */
#include "ui/office/screens/patients/questionnaire/overview/questionnaire_complete_model.h"

#include "data/di/service_registry.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_pages.h"

namespace halvex {

QuestionnaireCompleteModel::Dependencies QuestionnaireCompleteModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    d.setQuestionnaireMode = [](bool on) { setQuestionnaireMode(on); };
    d.lock = questionnaireLock(registry);
    d.formal = formalAddressOf(registry);
    return d;
}

QuestionnaireCompleteModel::QuestionnaireCompleteModel(QObject* parent)
    : QuestionnaireCompleteModel(registryDependencies(), parent) {}

QuestionnaireCompleteModel::QuestionnaireCompleteModel(Dependencies deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)) {
    // Read once, to match the CONSTANT properties; a later change of the salutation does not reach
    // this page.
    m_formal = m_deps.formal && m_deps.formal();
    if (m_deps.setQuestionnaireMode) m_deps.setQuestionnaireMode(true);
}

QuestionnaireCompleteModel::~QuestionnaireCompleteModel() { dispose(); }

QString QuestionnaireCompleteModel::handBackText() const {
    return m_formal ? u"Bitte geben Sie das Tablet an der Rezeption oder bei einem Therapeuten ab."_qs
                    : u"Bitte gib das Tablet an der Rezeption oder bei einem Therapeuten ab."_qs;
}

void QuestionnaireCompleteModel::unlockDevice() {
    if (m_disposed) return;
    // Set before locking, so that a dispose that follows does not lock a second time.
    m_locked = true;
    if (m_deps.lock) m_deps.lock();
    Q_EMIT closeRequested();
}

void QuestionnaireCompleteModel::dispose() {
    // The destructor calls this again after an explicit dispose; the flag keeps the page from
    // being counted out twice.
    if (m_disposed) return;
    m_disposed = true;
    // Closed in any other way: the device still ends on the questionnaire lock.
    if (!m_locked && m_deps.lock) m_deps.lock();
    if (m_deps.setQuestionnaireMode) m_deps.setQuestionnaireMode(false);
}

}  // namespace halvex
