#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/services/backend/auth_client.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// The state of the onboarding overlay: whether the first-run screen covers the application (privacy
// acceptance on this device, and the setup wizard for a practice without therapists), with which steps,
// and the stamping of practices that are already set up.
class OnboardingOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool show READ show NOTIFY changed)
    Q_PROPERTY(bool privacyNeeded READ privacyNeeded NOTIFY changed)
    // The first-run screen's values: the current ones, except while the privacy step is being accepted,
    // when they stay as they were, so that the screen is neither rebuilt nor changed under the step.
    Q_PROPERTY(bool showWelcome READ screenShowsWelcome NOTIFY changed)
    Q_PROPERTY(bool includePrivacy READ screenIncludesPrivacy NOTIFY changed)
    Q_PROPERTY(bool setupNeeded READ screenNeedsSetup NOTIFY changed)
    Q_PROPERTY(QString navigatorKey READ navigatorKey NOTIFY changed)
    Q_PROPERTY(bool savingPrivacy READ savingPrivacy NOTIFY changed)

public:
    struct Sources {
        std::function<bool()> authenticated;
        std::optional<Stream<AuthState>> authEvents;
        std::optional<Stream<std::optional<Office>>> office;
        std::optional<Stream<std::vector<TherapistWithDetails>>> therapists;
        // A direct read of whether the device holds a therapist of the practice with that id, taken each
        // time the base load is done: the stream can still carry its list from before the load then.
        // None: the stream alone decides.
        std::function<QCoro::Task<bool>(qint64 officeId)> holdsTherapists;
        // The sync orchestrator's flag; none without an orchestrator.
        std::function<bool()> baseLoadDone;
        std::optional<Stream<bool>> baseLoadChanges;
        // PrivacyConsentService.needsOnboarding; none counts as accepted.
        std::function<bool()> needsPrivacy;
        // PrivacyConsentService.markAccepted.
        std::function<QCoro::Task<void>()> acceptPrivacy;
        // OfficeService.markOnboardingCompleted for the practice it was decided for.
        std::function<QCoro::Task<void>(Office)> markOnboardingCompleted;
        // Navigates the root router to the calendar.
        std::function<void()> openCalendar;
    };

    // QML's form: the sources of the service registry.
    explicit OnboardingOverlayModel(QObject* parent = nullptr);
    OnboardingOverlayModel(Sources sources, QObject* parent = nullptr);
    ~OnboardingOverlayModel() override;

    bool authenticated() const { return m_sources.authenticated && m_sources.authenticated(); }
    bool setupNeeded() const;
    bool showWelcome() const { return authenticated() && !m_welcomeDone && setupNeeded(); }
    bool show() const {
        return m_holding || (!m_dismissed && authenticated() && (m_privacyNeeded || setupNeeded()));
    }
    bool includePrivacy() const { return m_privacyNeeded || setupNeeded(); }
    bool privacyNeeded() const { return m_privacyNeeded; }
    bool dismissed() const { return m_dismissed; }
    // This overlay has stamped the current practice.
    bool markedAsSetUp() const { return m_office && m_office->id && m_markedFor == m_office->id; }
    bool savingPrivacy() const { return m_savingPrivacy; }

    // The screen's values (see the properties).
    bool screenShowsWelcome() const { return screenValues().showWelcome; }
    bool screenIncludesPrivacy() const { return screenValues().privacyNeeded || screenValues().setupNeeded; }
    bool screenNeedsSetup() const { return screenValues().setupNeeded; }
    // "onboarding-" + the screen's show welcome, privacy needed, setup needed: a change starts the screen
    // afresh.
    QString navigatorKey() const;

    // The first-run screen's completion action.
    Q_INVOKABLE void done();
    // The privacy step's "Zustimmen": stores the acceptance; privacyAccepted() once it is stored and the
    // screen stays as it was. A failed write leaves the step as it is (logged). Ignored while saving.
    Q_INVOKABLE void acceptPrivacy();

    // How storing the acceptance ended: the failure, or whether the screen stays (the overlay's values
    // did not change meanwhile; otherwise a new screen starts with the steps needed now).
    struct Acceptance {
        std::exception_ptr error;
        bool screenKept = false;
    };
    // Stores the acceptance while the screen's values are held; the caller reports a failure. A call while
    // one runs fails at once.
    QCoro::Task<Acceptance> storeAcceptance();

    // Keeps the screen shown with its values while the wizard seeds the demo practice (which gives the
    // practice therapists, so it no longer counts as needing the set-up); released once the wizard ended.
    void holdScreen();
    void releaseScreen();

    // The practice record as a markable value: its completion time is written there, and only while it
    // is still the current practice.
    static QCoro::Task<void> markOnboardingCompleted(Office office);

Q_SIGNALS:
    void changed();
    // The acceptance is stored: the screen moves on from the privacy step.
    void privacyAccepted();

private:
    struct ScreenValues {
        bool showWelcome = false;
        bool privacyNeeded = false;
        bool setupNeeded = false;
        bool operator==(const ScreenValues&) const = default;
    };
    ScreenValues currentScreen() const { return {showWelcome(), m_privacyNeeded, setupNeeded()}; }
    ScreenValues screenValues() const {
        return m_savingPrivacy || m_holding ? m_screenWhileSaving : currentScreen();
    }
    // Ends the acceptance; whether the screen stays.
    bool endAcceptance();
    void checkPrivacy();
    void maybeMarkAlreadySetUp();
    void handleRestartRequest();
    void setBaseLoadDone(bool done);
    // Another practice record (or none: the cache was emptied): what was known of the therapists and
    // the stamping belongs to the one before.
    void takeOffice(const std::optional<Office>& office);
    // The direct read of the therapists for the current practice, once the base load is done.
    void checkTherapists();
    std::optional<qint64> officeId() const { return m_office ? m_office->id : std::nullopt; }
    bool therapistsKnown() const;
    bool hasTherapists() const;

    Sources m_sources;
    bool m_privacyNeeded = false;
    bool m_welcomeDone = false;
    std::optional<Office> m_office;
    bool m_therapistsLoaded = false;
    bool m_baseLoadDone = false;
    // The practices of the therapists in the latest list.
    std::vector<qint64> m_therapistOffices;
    // The practice for which the direct read after the last completed base load has answered, and
    // whether it found a therapist there (until the stream's next list).
    std::optional<qint64> m_therapistsCheckedFor;
    bool m_checkFoundTherapists = false;
    int m_checkGeneration = 0;
    // The practice this overlay has stamped.
    std::optional<qint64> m_markedFor;
    bool m_restartRequested = false;
    bool m_dismissed = false;
    bool m_savingPrivacy = false;
    bool m_holding = false;
    // The screen's values when the acceptance started; kept until it ends.
    ScreenValues m_screenWhileSaving;
    Subscription m_officeSub;
    Subscription m_therapistSub;
    Subscription m_authSub;
    Subscription m_baseLoadSub;
    QMetaObject::Connection m_restart;
};

}  // namespace halvex
