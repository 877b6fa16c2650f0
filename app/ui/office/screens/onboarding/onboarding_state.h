#pragma once

#include "data/entities/db/base_entity.h"
#include "data/entities/db/time_range.h"
#include "data/entities/enums/enum_table.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/patient_import/patient_import_service.h"
#include "utils/salutation.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// ---- The steps of the first-run wizard, in declaration order (a run visits them in the order of its
// step list).

enum class OnboardingStep {
    welcome,
    privacy,
    startMode,
    practice,
    salutation,
    billing,
    deadlines,
    duration,
    slotLength,
    team,
    therapists,
    workingHours,
    pin,
    import,
    calendarImport,
    bankConnect,
    domainConnect,
    done
};

struct OnboardingStepEntry {
    OnboardingStep member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<OnboardingStep> {
    static constexpr QStringView typeName = u"OnboardingStep";
    static constexpr std::array<OnboardingStepEntry, 18> entries{{
        {OnboardingStep::welcome, u"welcome", u"welcome", u"Willkommen"},
        {OnboardingStep::privacy, u"privacy", u"privacy", u"Datenschutz"},
        {OnboardingStep::startMode, u"startMode", u"startMode", u"Start"},
        {OnboardingStep::practice, u"practice", u"practice", u"Praxis"},
        {OnboardingStep::salutation, u"salutation", u"salutation", u"Anrede"},
        {OnboardingStep::billing, u"billing", u"billing", u"Abrechnung"},
        {OnboardingStep::deadlines, u"deadlines", u"deadlines", u"Fristen"},
        {OnboardingStep::duration, u"duration", u"duration", u"Termindauer"},
        {OnboardingStep::slotLength, u"slotLength", u"slotLength", u"Kalenderraster"},
        {OnboardingStep::team, u"team", u"team", u"Team"},
        {OnboardingStep::therapists, u"therapists", u"therapists", u"Therapeuten"},
        {OnboardingStep::workingHours, u"workingHours", u"workingHours", u"Arbeitszeiten"},
        {OnboardingStep::pin, u"pin", u"pin", u"PIN"},
        {OnboardingStep::import, u"import", u"import", u"Patientenimport"},
        {OnboardingStep::calendarImport, u"calendarImport", u"calendarImport", u"Kalenderimport"},
        {OnboardingStep::bankConnect, u"bankConnect", u"bankConnect", u"Bank"},
        {OnboardingStep::domainConnect, u"domainConnect", u"domainConnect", u"Absenderadresse"},
        {OnboardingStep::done, u"done", u"done", u"Fertig"},
    }};
};

// ---- The choices held by the wizard.

enum class StartMode { demo, own };
enum class BillingChoice { both, privateOnly, statutoryOnly };
enum class TeamChoice { solo, team };
enum class OnboardingImportPhase { idle, mapping, importing, finished };

// "demo" / "own".
QString startModeText(StartMode mode);
// The insurance scope of the same name.
InsuranceScope insuranceScopeOf(BillingChoice billing);

// One therapist entered in the wizard. `localId` identifies it within the run: the working hours and
// the calendar import refer to it, so that removing another therapist moves nothing.
struct OnboardingTherapist {
    int localId = 0;
    QString firstName;
    QString lastName;
    std::optional<GenderType> gender;
    std::vector<TherapistRole> roles;
    std::optional<QByteArray> imageBytes;
    QString imageExtension = QStringLiteral("png");

    QString fullName() const { return (firstName + u' ' + lastName).trimmed(); }
    friend bool operator==(const OnboardingTherapist&, const OnboardingTherapist&) = default;
};

// Weekday (0 = Monday … 6 = Sunday) -> its time ranges.
using OnboardingWeekHours = std::map<int, std::vector<TimeRange>>;

// The stored working hours of one wizard therapist.
struct OnboardingWorkingHours {
    int rotationWeeks = 1;                     // 1 to 3
    std::map<int, OnboardingWeekHours> hoursByWeek;  // rotation week -> its days

    // No range in any day of any week.
    bool isEmpty() const;
    friend bool operator==(const OnboardingWorkingHours&, const OnboardingWorkingHours&) = default;
};

// Everything the user entered in one wizard run, replaced by a modified copy on each change. The PIN is
// not part of it (it stays in the view model's inputs), and the record has no text form.
struct OnboardingState {
    Q_GADGET
    Q_PROPERTY(QString step READ currentStepName)
    Q_PROPERTY(int currentIndex MEMBER currentIndex)
    Q_PROPERTY(bool saving MEMBER saving)
    Q_PROPERTY(QString startMode READ startModeName)
    Q_PROPERTY(QString billing READ billingName)
    Q_PROPERTY(QString team READ teamName)
    Q_PROPERTY(int therapistIndex MEMBER therapistIndex)
    Q_PROPERTY(int hoursTherapistIndex MEMBER hoursTherapistIndex)
    Q_PROPERTY(int therapistCount READ therapistCount)
    Q_PROPERTY(bool bankConnectStarted MEMBER bankConnectStarted)
    Q_PROPERTY(bool domainConnecting MEMBER domainConnecting)
    Q_PROPERTY(bool domainConnected MEMBER domainConnected)
    Q_PROPERTY(QString salutation READ salutationName)
    Q_PROPERTY(bool salutationChosen MEMBER salutationChosen)
    Q_PROPERTY(QString durationPreset READ durationPresetName)
    Q_PROPERTY(int slotMinutes MEMBER slotMinutes)
    Q_PROPERTY(int teamCount MEMBER teamCount)
    Q_PROPERTY(QString formGender READ formGenderName)
    Q_PROPERTY(QStringList formRoles READ formRoleNames)
    Q_PROPERTY(bool hasFormImage READ hasFormImage)
    Q_PROPERTY(int formRotationWeeks MEMBER formRotationWeeks)
    Q_PROPERTY(int formTextTargetWeek MEMBER formTextTargetWeek)

public:
    std::vector<OnboardingStep> steps;
    int currentIndex = 0;
    bool saving = false;
    std::optional<qint64> officeId;
    std::optional<StartMode> startMode;
    Salutation salutation = Salutation::informal;
    bool salutationChosen = false;
    std::optional<BillingChoice> billing;
    std::optional<AppointmentDurationPreset> durationPreset;
    int slotMinutes = 30;
    std::optional<TeamChoice> team;
    int teamCount = 2;
    std::vector<OnboardingTherapist> therapists;
    int therapistIndex = 0;
    std::optional<GenderType> formGender;
    std::vector<TherapistRole> formRoles{TherapistRole::physiotherapist};
    std::optional<QByteArray> formImageBytes;
    QString formImageExtension = QStringLiteral("png");
    OnboardingImportPhase importPhase = OnboardingImportPhase::idle;
    std::optional<QString> importFileName;
    QStringList importHeaders;
    std::vector<QStringList> importRows;
    std::map<int, std::optional<PatientImportField>> importMapping;
    bool mappingLoading = false;
    bool aiMappingUsed = false;
    std::optional<QString> importError;
    std::optional<PatientImportResult> importResult;
    bool calendarLoading = false;
    std::optional<QString> calendarFileName;
    std::vector<MatchedAppointment> calendarMatched;
    int calendarSkipped = 0;
    int calendarCancelled = 0;  // future events the calendar cancelled
    std::vector<IcsUnreadableEvent> calendarUnreadable;  // events of the file that could not be read
    std::optional<QString> calendarError;
    int calendarTherapistOptionIndex = 0;
    int hoursTherapistIndex = 0;
    // Keyed by the wizard therapist's local id.
    std::map<int, OnboardingWorkingHours> hoursByTherapist;
    int formRotationWeeks = 1;
    int formTextTargetWeek = 0;
    std::map<int, OnboardingWeekHours> formHoursByWeek;
    // The wizard therapist (local id) whose hours the form holds; none for an emptied form.
    std::optional<int> formHoursLocalId;
    // The local id the next therapist entered gets.
    int nextTherapistLocalId = 1;
    bool bankConnectStarted = false;
    std::optional<QString> bankConnectError;
    bool domainConnecting = false;
    bool domainConnected = false;
    std::optional<QString> domainError;
    std::optional<std::vector<Json>> domainDnsRecords;

    // The member at currentIndex; `done` for an empty run (never shown).
    OnboardingStep currentStep() const;
    QString currentStepName() const;
    QString startModeName() const;
    QString billingName() const;
    QString teamName() const;
    int therapistCount() const { return int(therapists.size()); }
    QString salutationName() const;
    QString durationPresetName() const;
    QString formGenderName() const;
    QStringList formRoleNames() const;
    bool hasFormImage() const { return formImageBytes.has_value(); }

    friend bool operator==(const OnboardingState&, const OnboardingState&) = default;
};

}  // namespace halvex
