#pragma once

#include "data/entities/db/patient.h"
#include "data/entities/db/therapist.h"
#include "ui/office/screens/onboarding/imports/onboarding_file_picker.h"
#include "ui/office/screens/onboarding/onboarding_state.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class OnboardingViewModel;

// One therapist the calendar's appointments can go to: an existing one (its id) or one entered in the
// wizard (its position in the state's therapists, and its local id).
struct OnboardingCalendarTherapistOption {
    std::optional<qint64> existingId;
    QString label;
    std::optional<int> onboardingIndex;
    std::optional<int> localId;

    friend bool operator==(const OnboardingCalendarTherapistOption&, const OnboardingCalendarTherapistOption&) = default;
};

// The wizard's calendar import: an iCalendar file read and matched on the device to the practice's
// patients by the event titles, and the one therapist all matched appointments go to. It stores
// nothing; the save batch imports what it leaves in the state.
class OnboardingCalendarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the wizard")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(int matchedCount READ matchedCount NOTIFY changed)
    Q_PROPERTY(QVariantList previewRows READ previewRows NOTIFY changed)
    Q_PROPERTY(QString previewMoreLine READ previewMoreLine NOTIFY changed)
    Q_PROPERTY(QStringList therapistLabels READ therapistLabels NOTIFY changed)
    Q_PROPERTY(int therapistIndex READ therapistIndex NOTIFY changed)

public:
    static constexpr int kPreviewRows = 6;

    struct Dependencies {
        std::function<QCoro::Task<std::optional<OnboardingPickedFile>>()> pickFile;
        // Every patient and therapist of the local store, deleted ones included.
        std::function<QCoro::Task<std::vector<Patient>>()> loadPatients;
        std::function<QCoro::Task<std::vector<Therapist>>()> loadTherapists;
    };
    static Dependencies registryDependencies();

    OnboardingCalendarModel(OnboardingViewModel& wizard, Dependencies deps, QObject* parent = nullptr);

    Q_INVOKABLE void pickCalendarFile() { auto task = pickCalendarFileTask(); }
    QCoro::Task<void> pickCalendarFileTask();
    QCoro::Task<void> loadFile(OnboardingPickedFile file);
    Q_INVOKABLE void resetCalendarFile();
    // The existing therapists first, then the wizard's, in their orders.
    std::vector<OnboardingCalendarTherapistOption> calendarTherapistOptions() const;
    Q_INVOKABLE void setCalendarTherapistOption(int position);
    // "Wie exportiere ich meinen Kalender?": how the common calendars write an .ics file.
    Q_INVOKABLE void showExportHelp();
    static QString exportHelpText();

    bool loading() const;
    bool loaded() const;
    QString error() const;
    QString description() const;
    int matchedCount() const;
    // The first kPreviewRows appointments: {name, start}.
    QVariantList previewRows() const;
    QString previewMoreLine() const;
    QStringList therapistLabels() const;
    // The option the appointments go to (the state's position; 0 without options).
    int therapistIndex() const;

Q_SIGNALS:
    void changed();

private:
    const OnboardingState& state() const;
    void update(const std::function<void(OnboardingState&)>& change);
    // Keeps the chosen therapist at its position when the options change; when it is gone, the option
    // now at the stored position (clamped) is the chosen one.
    void followChoice();
    void choose(int position);

    OnboardingViewModel& m_wizard;
    Dependencies m_deps;
    std::vector<Therapist> m_existing;
    // The chosen option by identity (its existing id or wizard local id, the label aside).
    std::optional<OnboardingCalendarTherapistOption> m_chosen;
    bool m_following = false;
};

}  // namespace halvex
