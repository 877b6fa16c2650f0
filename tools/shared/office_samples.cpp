/*
 * Builds the view models of the practice screen and its edit screen over fixed sample records
 * chosen by kind. The practice screen's model gets its data through replaying streams; those for
 * the practice, the lock state and the rights sit in an OfficeSampleFeeds object that becomes its
 * child. The two setters find that child by name and send new values, so a test can switch the
 * acting person or room management on a running screen. They do nothing for a model without that
 * child, such as the edit screen's.
 */
#include "office_samples.h"

#include "anamnesis_samples.h"
#include "office_catalog_samples.h"

#include "core/stream.h"
#include "data/entities/office_permissions.h"
#include "data/services/app_lock/app_lock_service.h"
#include "core/clock.h"
#include "ui/office/screens/office/detail/office_detail_view_model.h"
#include "ui/office/screens/office/office_view_model.h"

namespace halvex::samples {

namespace {

// The feeds of a sample view model, kept beside it for later changes.
class OfficeSampleFeeds : public QObject {
public:
    // The name has to match the one in feedsOf. The class has no Q_OBJECT, so findChild's type
    // check sees just a QObject and the name is what singles this object out.
    explicit OfficeSampleFeeds(QObject* parent) : QObject(parent) { setObjectName(u"officeSampleFeeds"_qs); }
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    // The practice record last sent, kept so that a setter can change one field and send the whole
    // record again; nullopt for "none".
    std::optional<Office> current;
    AppLockState lockState;
};

// Gives null for a null view model or one without feeds; callers have to check.
OfficeSampleFeeds* feedsOf(QObject* viewModel) {
    return viewModel ? viewModel->findChild<OfficeSampleFeeds*>(u"officeSampleFeeds"_qs, Qt::FindDirectChildrenOnly)
                     : nullptr;
}

// Any name other than the two roles tested gives admin, an unknown one too.
UserRole roleNamed(const QString& role) {
    if (role == u"receptionist") return UserRole::receptionist;
    if (role == u"therapist") return UserRole::therapist;
    return UserRole::admin;
}

// Fills one full record first and then lets the kind override single fields, so overrides have to
// stay below the defaults. A kind without an override here, such as "none" or a misspelt one,
// gives the plain record.
Office practice(const QString& kind) {
    Office o;
    o.id = 1, o.name = u"Physiotherapie am Stadtpark"_qs, o.slotLength = 15;
    o.patientSalutation = u"formal"_qs;
    // Amounts are in cents: 1250 is 12.50.
    o.homeVisitsEnabled = true, o.homeVisitFeeCents = 1250;
    o.noShowFeeMode = u"percent"_qs, o.noShowFeePercent = 50, o.noShowFeeCents = 2500;
    o.insuranceScope = u"both"_qs, o.gkvEnabled = true;
    o.onlineBookingEnabled = true, o.onlineBookingAutoConfirm = false;
    o.scanEngine = u"ai"_qs, o.showWeekends = false, o.schedulingMode = u"fixed"_qs;
    o.appointmentDurationPreset = u"based_on_treatments"_qs;
    // On for these three kinds alone; "admin-pin", "empty" and the bank and domain kinds start
    // without room management.
    o.roomManagementEnabled = kind == u"admin" || kind == u"receptionist" || kind == u"therapist";
    o.street = u"Parkstraße"_qs, o.houseNumber = u"12"_qs, o.zip = u"79098"_qs, o.city = u"Freiburg im Breisgau"_qs;
    o.phoneNumber = u"0761 2345670"_qs, o.fax = u"0761 2345679"_qs, o.email = u"praxis@physio-stadtpark.de"_qs;
    o.website = u"www.physio-stadtpark.de"_qs, o.invoiceOwnerName = u"Katrin Brandt"_qs;
    o.invoiceTaxNumber = u"06469/12345"_qs, o.invoiceBankName = u"Sparkasse Freiburg-Nördlicher Breisgau"_qs;
    o.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs, o.invoiceBic = u"COBADEFFXXX"_qs, o.ik = u"460812345"_qs;
    o.brandColor = u"#C8553D"_qs;
    // Counted back from the current time, so the wait is two hours whenever the sample is built.
    // In microseconds that is 7,200,000,000, beyond 32 bits, hence the LL.
    if (kind == u"bank-pending")
        o.bankConnectionStatus = u"pending"_qs, o.bankConnectionStartedAt = Clock::now().addMicros(-2LL * 3600 * 1000000);
    if (kind == u"bank-error") o.bankConnectionStatus = u"error"_qs;
    if (kind == u"bank-connected") o.bankConnectionStatus = u"connected"_qs;
    // Both fields change together, as the defaults above cover both kinds of insurance.
    if (kind == u"private") o.insuranceScope = u"private_only"_qs, o.gkvEnabled = false;
    if (kind == u"domain-pending" || kind == u"domain-error" || kind == u"domain-connected" || kind == u"domain-records") {
        o.emailDomain = u"physio-stadtpark.de"_qs;
        // The status is the kind without its first seven characters, "domain-": "domain-error"
        // gives "error". "domain-records" starts as pending, since "records" is no status.
        o.emailDomainStatus = kind == u"domain-records"_qs ? u"pending"_qs : kind.mid(7);
    }
    // Not among the domain kinds above, so this practice has a freemail address and no
    // emailDomain.
    if (kind == u"domain-freemail") o.email = u"physio.stadtpark@gmail.com"_qs;
    // Master data stored before they were checked (an early first-run wizard).
    if (kind == u"unchecked") o.email = u"info@physio"_qs, o.zip = u"7909A8"_qs, o.phoneNumber = u"abc"_qs;
    // The PIN fields reach the screen twice: in the practice record and in the lock state, where
    // setSampleOfficeAccess copies them.
    if (kind == u"admin-pin" || kind == u"empty") {
        o.bankConnectionStatus = u"connected"_qs, o.emailDomainStatus = u"connected"_qs;
        o.questionnairePinHash = u"hash"_qs, o.questionnairePinSalt = u"salt"_qs;
    }
    return o;
}

// The list is out of order on purpose of no caller here: weekdays run 4, 1, 0, 0, and on weekday 0
// the 14:00 meeting precedes the one at 7:05. The third has no title.
std::vector<TherapistMeeting> meetings(const QString& kind) {
    std::vector<TherapistMeeting> out;
    if (kind == u"empty") return out;
    const Timestamp created = Timestamp::localFromParts(QDate(2024, 1, 8), QTime(9, 0));
    auto meeting = [&](qint64 id, const char16_t* title, int weekday, TimeOfDay start, TimeOfDay end) {
        out.push_back(TherapistMeeting{.id = id,
                                       .createdAt = created,
                                       .officeId = 1,
                                       .title = QString::fromUtf16(title),
                                       .weekday = weekday,
                                       .startTime = start,
                                       .endTime = end});
    };
    meeting(1, u"Wochenplanung", 4, {8, 0}, {8, 45});
    meeting(2, u"Team-Besprechung", 1, {12, 0}, {13, 0});
    meeting(3, u"", 0, {14, 0}, {14, 30});
    meeting(4, u"Fallbesprechung", 0, {7, 5}, {7, 50});
    return out;
}

}  // namespace

// The order of steps matters: the streams go into the dependencies before the view model exists,
// and the access can be set only once the feeds are its child.
QObject* sampleOfficeViewModel(const QString& kind, QObject* parent) {
    const bool withPractice = kind != u"none";
    // With "none" just the practice record is missing; treatments, meetings, documents and forms
    // are still sent.
    std::optional<Office> office = withPractice ? std::optional<Office>(practice(kind)) : std::nullopt;
    std::vector<Treatment> treatments{
        Treatment{.id = 1, .name = u"Krankengymnastik"_qs, .duration = 20, .officeId = 1, .priceCents = 2650},
        Treatment{.id = 2, .name = u"Manuelle Therapie"_qs, .duration = 20, .officeId = 1, .priceCents = 3190}};
    auto feedTreatments = Stream<std::vector<Treatment>>::replaying();
    feedTreatments.add(treatments);
    auto feedBlocks = Stream<std::vector<HeilpraktikerServiceBlock>>::replaying();
    // Sends an empty list, so the screen has a value for the service blocks instead of still
    // waiting for one.
    feedBlocks.add({});
    auto feedTherapists = Stream<std::vector<Therapist>>::replaying();
    feedTherapists.add({});
    auto feedMeetings = Stream<std::vector<TherapistMeeting>>::replaying();
    feedMeetings.add(meetings(kind));

    auto feedDocuments = Stream<std::vector<OfficeDocument>>::replaying();
    feedDocuments.add(kind == u"empty" ? std::vector<OfficeDocument>{} : sampleOfficeDocuments());

    // Created without a parent because the view model that will own it needs its streams first.
    // Nothing may return between here and setParent, or the object would leak.
    auto* feeds = new OfficeSampleFeeds(nullptr);
    OfficeViewModel::Dependencies deps{.office = feeds->office,
                                       .treatments = feedTreatments,
                                       .serviceBlocks = feedBlocks,
                                       .therapists = feedTherapists,
                                       .documents = feedDocuments,
                                       .meetings = feedMeetings,
                                       .lockStates = feeds->lock,
                                       .permissions = feeds->rights};
    auto feedForms = Stream<std::vector<AnamnesisForm>>::replaying();
    feedForms.add(kind == u"empty" ? std::vector<AnamnesisForm>{} : sampleAnamnesisForms());
    deps.anamnesisForms = feedForms;
    // The sender domain's server functions: connecting answers the three records of a mail service.
    deps.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    // Names other than connect_email_domain get an empty object, so those calls succeed without
    // data.
    deps.invokeFunction = [](QString name, Json) -> QCoro::Task<Json> {
        if (name != u"connect_email_domain") co_return Json::object();
        co_return Json{{"dns_records", Json::array({
                            Json{{"type", "txt"}, {"name", "resend._domainkey.physio-stadtpark.de"},
                                 {"value", "p=MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDf3k9v2a"}},
                            Json{{"type", "MX"}, {"name", "send.physio-stadtpark.de"},
                                 {"value", "feedback-smtp.eu-west-1.amazonses.com"}, {"priority", 10}},
                            Json{{"type", "TXT"}, {"name", "send.physio-stadtpark.de"}, {"value", "v=spf1 include:amazonses.com ~all"}},
                        })}};
    };
    // Answers the alert with false at once, so that the connect call at the end of this function
    // doesn't wait for a person. It has to be set before deps is moved into the view model.
    if (kind == u"domain-records")
        deps.alert = [](DialogAlertArgs) -> QCoro::Task<std::optional<bool>> { co_return std::optional<bool>(false); };
    auto* vm = new OfficeViewModel(std::move(deps), parent);
    // From here the view model deletes the feeds, and feedsOf can find them.
    feeds->setParent(vm);
    // Set before the access, which reads the PIN fields from current.
    feeds->current = office;
    feeds->office.add(office);
    // Only the two role kinds name a role; every other kind acts as admin.
    setSampleOfficeAccess(vm, kind == u"receptionist" || kind == u"therapist" ? kind : u"admin"_qs);
    // Connected on this screen and the set-up left for later: the records stay for the tile.
    if (kind == u"domain-records") (void)vm->connectEmailDomain();
    return vm;
}

// Has no OfficeSampleFeeds, so its rights are fixed when it is built. Only "receptionist" differs
// from admin here; "therapist" gets admin rights too.
QObject* sampleOfficeDetailViewModel(const QString& kind, QObject* parent) {
    auto rights = Stream<OfficePermissions>::replaying();
    rights.add(OfficePermissions::resolve(kind == u"receptionist" ? UserRole::receptionist : UserRole::admin,
                                          std::nullopt));
    OfficeDetailViewModel::Dependencies deps;
    deps.permissions = rights;
    deps.federalStateOf = [](const std::optional<QString>&) { return std::optional<QString>(u"BW"_qs); };
    // Finishes at once and stores nothing, so an edit lives no longer than the view model.
    deps.writeFields = [](qint64, Json) -> QCoro::Task<void> { co_return; };
    return new OfficeDetailViewModel(kind == u"none" ? std::nullopt : std::optional<Office>(practice(kind)),
                                     std::nullopt, std::move(deps), parent);
}

// Builds the lock state anew each time, so nothing of the person before carries over. Lock state
// and rights come from the same role and have to be sent together to keep the screen consistent.
void setSampleOfficeAccess(QObject* viewModel, const QString& role) {
    OfficeSampleFeeds* feeds = feedsOf(viewModel);
    if (!feeds) return;
    const UserRole r = roleNamed(role);
    AppLockState lock;
    UserProfile me;
    me.id = 1, me.officeId = 1, me.role = storedText(r);
    lock.authenticatedUser = me;
    lock.effectiveRole = r;
    lock.activeAccessType = ActiveAccessType::authenticatedUser;
    lock.activeUserProfileId = 1;
    // Without a practice record the PIN fields keep their defaults.
    if (feeds->current) {
        lock.questionnairePinHash = feeds->current->questionnairePinHash;
        lock.questionnairePinSalt = feeds->current->questionnairePinSalt;
    }
    feeds->lockState = lock;
    feeds->lock.add(lock);
    feeds->rights.add(OfficePermissions::resolve(r, std::nullopt));
}

// Does nothing for "none", which has no record to change.
void setSampleOfficeRoomManagement(QObject* viewModel, bool enabled) {
    OfficeSampleFeeds* feeds = feedsOf(viewModel);
    if (!feeds || !feeds->current) return;
    // Changes the kept copy and not a temporary one, so the setting remains for later calls.
    feeds->current->roomManagementEnabled = enabled;
    feeds->office.add(feeds->current);
}

}  // namespace halvex::samples
