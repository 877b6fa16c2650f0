#pragma once

// The first-run overlay's model over sources a QML test drives: a signed-in new practice whose first load
// has not ended and whose device has not accepted the privacy terms. `finishLoad` ends the load (setup is
// needed then); each privacy acceptance waits until `answerAcceptance` stores it or lets it fail.
#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/therapist_with_details.h"

#include <QObject>

#include <optional>
#include <vector>

namespace halvex::tools {

class OnboardingFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(int acceptances READ acceptances NOTIFY acceptancesChanged)
public:
    using QObject::QObject;
    // A model over a fresh state of the sources.
    Q_INVOKABLE QObject* create(QObject* parent);
    Q_INVOKABLE void finishLoad();
    Q_INVOKABLE void answerAcceptance(bool stored);
    int acceptances() const { return m_acceptances; }

Q_SIGNALS:
    void acceptancesChanged();

private:
    Stream<std::optional<Office>> m_office = Stream<std::optional<Office>>::replaying();
    Stream<std::vector<TherapistWithDetails>> m_therapists = Stream<std::vector<TherapistWithDetails>>::replaying();
    Stream<bool> m_baseLoadChanges;
    Stream<bool> m_answers;
    bool m_baseLoadDone = false;
    bool m_privacyNeeded = true;
    int m_acceptances = 0;
};

}  // namespace halvex::tools
