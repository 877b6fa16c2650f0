#pragma once

#include "core/clock.h"
#include "data/services/appointments/appointment_service.h"
#include "ui/shared/views/drag_hold_haptics.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace halvex::qmltest {

struct SampleState {
    Q_GADGET
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString title MEMBER title)
public:
    int count = 0;
    QString title = u"Patientenliste"_qs;
    friend bool operator==(const SampleState&, const SampleState&) = default;
};

// A screen view model for the QML tests of the view-model base.
class SampleViewModel : public StateViewModel<SampleState> {
    Q_OBJECT
public:
    explicit SampleViewModel(QObject* parent = nullptr) : StateViewModel<SampleState>(SampleState{}, nullptr, parent) {}
    Q_INVOKABLE void increment() {
        auto s = state();
        ++s.count;
        setState(s);
    }
    Q_INVOKABLE void writeSameState() { setState(state()); }
};

// Lets QML tests say whether the machine has a camera (for the capture tabs' detection).
class TestCamera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TestCamera() override;
    Q_INVOKABLE void setPresent(bool present);
    Q_INVOKABLE void reset();
};

// Lets QML tests fix and step the application clock.
class TestClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TestClock() override { Clock::setSource({}); }
    Q_INVOKABLE void setNow(const QDateTime& now);
    Q_INVOKABLE void advanceMs(int ms);
    Q_INVOKABLE void reset() { Clock::setSource({}); }

private:
    std::shared_ptr<qint64> m_nowMs = std::make_shared<qint64>(0);
};

// The start-up state the window's root reads (`startup`): settable phase and texts; view failures are counted.
class TestStartup : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase MEMBER m_phase NOTIFY phaseChanged)
    Q_PROPERTY(QString errorText MEMBER m_errorText NOTIFY phaseChanged)
    Q_PROPERTY(QString updateMessage MEMBER m_updateMessage NOTIFY phaseChanged)
    Q_PROPERTY(QString downloadsUrl MEMBER m_downloadsUrl CONSTANT)
    Q_PROPERTY(int viewFailures MEMBER m_viewFailures NOTIFY phaseChanged)
public:
    using QObject::QObject;
    Q_INVOKABLE void reportViewFailure(const QString&, const QString&, const QString&) {
        ++m_viewFailures;
        Q_EMIT phaseChanged();
    }
    Q_INVOKABLE void requestRebirth() {}

Q_SIGNALS:
    void phaseChanged();

private:
    QString m_phase;
    QString m_errorText;
    QString m_updateMessage;
    QString m_downloadsUrl = u"https://halvex.de/download"_qs;
    int m_viewFailures = 0;
};

// Fixes the session that routers created from QML see (signed in, with or without a practice).
class TestSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TestSession() override;
    Q_INVOKABLE void signIn(bool withOffice = true);
    Q_INVOKABLE void signOut();
};

// Puts stand-ins for the minimum-version and import-mode services into the process's registry.
class TestServices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void setUpdateRequired(bool required, const QString& message = {});
    Q_INVOKABLE void setImportRunning(bool running);
    Q_INVOKABLE void setSyncActive(bool active);
    // The lock state the one-time hints see.
    Q_INVOKABLE void setHintsLocked(bool locked);
    Q_INVOKABLE void setUnsavedChanges(bool keepEditing);
    // Shells created from now on see this role, PIN state, open work and connection ("" removes it).
    Q_INVOKABLE void setShellFixture(const QString& role, bool pinSetup = false, bool openWork = true, bool offline = false,
                                     bool signedOut = false);
    // The shell made last with a signed-out fixture: the account of the role signs in.
    Q_INVOKABLE void shellSignIn(const QString& role);
    Q_INVOKABLE int shellLockCount() const;
};

// Key events the QML test API cannot send: auto-repeated ones.
class TestKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void press(QObject* item, int key, bool autoRepeat);
};

// Catches the links that views open through QDesktopServices (mailto, tel, https) and reads the
// clipboard, while it exists.
class UrlCatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)
public:
    explicit UrlCatcher(QObject* parent = nullptr);
    ~UrlCatcher() override;
    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear() { m_urls.clear(); Q_EMIT urlsChanged(); }
    Q_INVOKABLE QString clipboardText() const;
public Q_SLOTS:
    void catchUrl(const QUrl& url);
Q_SIGNALS:
    void urlsChanged();
private:
    QStringList m_urls;
};

void registerQmlTestTypes();


// The process-wide haptics while it exists: counts the impacts and clicks it was given.
class TestHaptics : public QObject, public Haptics {
    Q_OBJECT
    Q_PROPERTY(int impacts READ impacts NOTIFY changed)
    Q_PROPERTY(int clicks READ clicks NOTIFY changed)
public:
    explicit TestHaptics(QObject* parent = nullptr) : QObject(parent) { Haptics::setShared(this); }
    ~TestHaptics() override { Haptics::setShared(nullptr); }
    void mediumImpact() override { ++m_impacts; Q_EMIT changed(); }
    void selectionClick() override { ++m_clicks; Q_EMIT changed(); }
    int impacts() const { return m_impacts; }
    int clicks() const { return m_clicks; }
    Q_INVOKABLE void reset() { m_impacts = m_clicks = 0; Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    int m_impacts = 0;
    int m_clicks = 0;
};

// Changes the calendar's event store from QML tests: events of a patient and a therapist on a day,
// and a count of the store's own notifications.
class TestEventStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int storeNotifications MEMBER m_storeNotifications NOTIFY storeNotified)
public:
    explicit TestEventStore(QObject* parent = nullptr);
    ~TestEventStore() override { mainEventStore().replaceAll({}); }
    Q_INVOKABLE void addEvent(const QDate& day, int hour, const QString& title, int therapistId = 1);
    Q_INVOKABLE void clear() { mainEventStore().replaceAll({}); }

Q_SIGNALS:
    void storeNotified();

private:
    int m_storeNotifications = 0;
    Subscription m_store;
};

// Fills a patient list view model with the sample practice ("filled", "pending" with a proposal,
// "empty" without patients, "single" with one therapist), as the patient service would.
class TestPatients : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void fill(QObject* viewModel, const QString& kind);
};


// New-patient wizards of the sample practice ("new", "newSlot", "given", "ready"); finishes stay running
// and are counted in `finishCalls`.
class TestPatientWizard : public QObject {
    Q_OBJECT
    Q_PROPERTY(int finishCalls READ finishCalls NOTIFY finishCallsChanged)
public:
    using QObject::QObject;
    ~TestPatientWizard() override;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
    Q_INVOKABLE void walkToLastStep(QObject* viewModel);
    int finishCalls() const;
Q_SIGNALS:
    void finishCallsChanged();
private:
    std::vector<std::shared_ptr<struct PendingOfficeHolder>> m_offices;
};

// Fills a prescription page with a sample of the practice ("new", "read", "edit", "orphan", …, see
// prescription_samples.h), the way its view model would be filled by the services.
class TestPrescriptions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void fill(QObject* page, const QString& kind);
};

// Fills a patient page with a sample of the practice ("read", "edit", "new", "incomplete", …, see
// patient_detail_samples.h).
class TestPatientDetail : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void fill(QObject* page, const QString& kind);
    // The pending proposals of the kind "proposals", or none.
    Q_INVOKABLE void setProposals(QObject* page, bool present);
    // The media viewer over the sample media ("picture", "video", "last", "empty").
    Q_INVOKABLE void fillViewer(QObject* page, const QString& kind);
    // Hands the media's current list as the stream would: the first `count` sample media.
    Q_INVOKABLE void setViewerMedia(QObject* page, int count);
};

// Appointment pages of the sample practice (see appointment_detail_samples.h): `fill` a page with a
// kind (and, with an id above 0, that appointment of the kind's day or prescription); `target` the
// switcher's {id, appointment} of one.
class TestAppointmentDetail : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void fill(QObject* page, const QString& kind, qint64 appointmentId = 0);
    Q_INVOKABLE QVariantMap target(const QString& kind, qint64 appointmentId = 0);
};

// Fills a complaints body map model, a complaints page or a create-complaint page with the sample
// complaints ("map", "completed": only completed ones, "list", "empty", "form").
class TestComplaints : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void fill(QObject* target, const QString& kind);
};

// View models of the waitlist pages over the sample practice (see waitlist_samples.h): `page` is
// "waitlist", "entry" or "requests".
class TestWaitlist : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& page, const QString& kind, QObject* parent);
};

// The sample services catalogue: create(kind, parent) for "all", "sport", "empty" or "readonly"; its
// editors and the position dialog's model (see leistungen_samples.h).
class TestLeistungen : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
    Q_INVOKABLE QObject* treatmentEditor(const QString& kind, QObject* parent);
    Q_INVOKABLE QObject* blockEditor(const QString& kind, QObject* parent);
    Q_INVOKABLE QObject* catalog(QObject* parent);
};

// The sample statistics: create(kind, parent), kinds as in statistics_samples.h; movePractice gives the
// sample practice a new postcode.
class TestStatistics : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
    Q_INVOKABLE void movePractice(QObject* viewModel, const QString& zip);
};

// The sample therapists list: create(kind, parent), kinds as in therapists_samples.h.
class TestTherapists : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
};

// The practice's rooms, accident insurers and documents of the samples (office_catalog_samples.h).
class TestOfficeCatalog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* rooms(const QString& kind, QObject* parent);
    Q_INVOKABLE QObject* insurers(const QString& kind, QObject* parent);
    Q_INVOKABLE QObject* editor(const QString& kind, const QString& variant, QObject* parent);
};

// The questionnaire's documents page of the samples (questionnaire_samples.h).
class TestQuestionnaire : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* documents(const QString& variant, QObject* parent);
    Q_INVOKABLE QObject* overview(const QString& variant, QObject* parent);
    Q_INVOKABLE QObject* masterData(const QString& variant, QObject* parent);
    Q_INVOKABLE QObject* anamnese(const QString& variant, QObject* parent);
};

// The sample messages screen: create(kind, parent), kinds as in communication_samples.h; calls(vm, what)
// counts "retry_failed_email", "footer" and "template"; answers(vm, succeed, footer) scripts the next ones.
class TestCommunication : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
    Q_INVOKABLE int calls(QObject* viewModel, const QString& what);
    Q_INVOKABLE void answers(QObject* viewModel, bool succeed, const QString& footer);
};

// The pages the messages screen opens: create(page, kind, parent) with page "sent", "pending", "letter",
// "template" or "unsubscribe" and the kinds of mail_detail_samples.h; the pending mail's scripted
// answer and last request, and the discards and prints the samples counted.
class TestMailDetails : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& page, const QString& kind, QObject* parent);
    Q_INVOKABLE void answer(QObject* viewModel, const QString& json);
    Q_INVOKABLE QString lastRequest(QObject* viewModel);
    Q_INVOKABLE int discards(QObject* viewModel);
    Q_INVOKABLE int prints(QObject* viewModel);
};

// The sample practice screen: create(kind, parent), kinds as in office_samples.h; the acting person
// ("admin", "receptionist", "therapist") and room management change later.
class TestOffice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
    Q_INVOKABLE QObject* detail(const QString& kind, QObject* parent);
    Q_INVOKABLE void setAccess(QObject* viewModel, const QString& role);
    Q_INVOKABLE void setRoomManagement(QObject* viewModel, bool enabled);
};

// Therapist pages of the sample practice: open(page, kind), kinds as in therapist_detail_samples.h.
class TestTherapistDetail : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void open(QObject* page, const QString& kind);
    // An absence as another device changed it, reaching the page's cache.
    Q_INVOKABLE void storeAbsence(QObject* page, qint64 id, const QDate& from, const QDate& to, const QString& reason,
                                  bool deleted);
    // The avatar generator answers with a picture (true) or not at all (false).
    Q_INVOKABLE void scriptAvatarGenerator(bool answers);
};

// Report pages of the sample practice (see report_samples.h): `open` a page with a kind; `saves` counts
// the sample's appointment writes since.
class TestReport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void open(QObject* page, const QString& kind);
    Q_INVOKABLE int saves() const;
};

// Opens a planner page with a sample planner of the practice (see planner_samples.h).
class TestPlanner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void open(QObject* page, const QString& kind);
};

// The sample invoice area (see invoice_samples.h): `create` a view model of a kind, `office` a practice
// record for the settings views.
class TestInvoices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
    Q_INVOKABLE QObject* createScreen(const QString& kind, QObject* parent);
    Q_INVOKABLE QVariant office(const QString& kind, qint64 counter = 0);
};

// The invoice editor over a sample draft (see invoice_editor_samples.h): `create` a view model of a kind.
class TestInvoiceEditor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
};

}  // namespace halvex::qmltest

Q_DECLARE_METATYPE(halvex::qmltest::SampleState)
