/*
 * Fills a practice on a local cache according to the words of a kind string and opens a therapist
 * page on it. The rows go in first: office, catalogue, therapist, then the therapist's hours,
 * treatments and absences. After that the therapist is read back through the service, and the view
 * model starts from that result. The practice is a child object of the page, and the view model
 * gets raw pointers into it. The avatar script needs no page.
 */
#include "therapist_detail_samples.h"

#include "core/clock.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/avatar_generator/avatar_generator.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/local_sync_services.h"
#include "test_support/lock_states.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace halvex::samples {

namespace {

constexpr qint64 kOffice = 1;
constexpr qint64 kTherapist = 7;

// The cache, its services and the person at the device, for as long as the page lives.
class SamplePractice : public QObject {
public:
    // The body runs after the members are built, so both streams exist when the permission service
    // is made from them. They hold no value yet; openTherapistDetailSample adds the lock state and
    // the office later.
    explicit SamplePractice(QObject* parent) : QObject(parent) {
        permissions = std::make_unique<PermissionService>(Stream<AppLockState>(lock),
                                                          Stream<std::vector<Office>>(offices));
    }

    // Members are built from top to bottom, and the therapist and office services below take parts
    // of this one, so it has to stay first.
    test::LocalSyncServices local;
    TherapistServiceImpl therapists{local.entities, local.children, local.links, local.details};
    LocalOfficeService office{[]() -> QCoro::Task<qint64> { co_return kOffice; }, local.client, local.db->officeDao()};
    HolidayServiceImpl holidays;
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    Stream<std::vector<Office>> offices = Stream<std::vector<Office>>::replaying();
    std::unique_ptr<PermissionService> permissions;
};

// Both days count in full: the start is local midnight and the end 23:59, so equal dates still
// cover one day. Without a status argument the field stays unset, which sets an absence in force
// apart from a "requested" one.
TherapistAbsence absenceOf(qint64 id, const QDate& from, const QDate& to, const char16_t* reason,
                           std::optional<QString> status = {}) {
    return TherapistAbsence{.id = id, .therapistId = kTherapist, .officeId = kOffice,
                            .createdAt = Timestamp::localMidnight(from.addDays(-30)),
                            .startDate = Timestamp::localMidnight(from),
                            .endDate = Timestamp::localFromParts(to, QTime(23, 59)),
                            .reason = QString::fromUtf16(reason), .status = std::move(status)};
}

Treatment catalogued(qint64 id, const char16_t* name, const char16_t* type, bool initial = false) {
    return Treatment{.id = id, .name = QString::fromUtf16(name), .duration = 20, .officeId = kOffice,
                     .initialConsultation = initial, .therapyType = QString::fromUtf16(type)};
}

// Starts from a signed-in admin, so a kind without a person word stays admin. Order matters when
// words are combined: "colleague" or "own" overwrites the role set by "reception", and "own" beats
// "colleague" for the id. "own" signs in as therapist 7, "colleague" as 7 + 1 = 8.
AppLockState personFor(const QStringList& words) {
    AppLockState s = test::adminSignedIn();
    if (words.contains(u"reception"_qs)) s.effectiveRole = UserRole::receptionist;
    if (words.contains(u"colleague"_qs) || words.contains(u"own"_qs)) {
        s.effectiveRole = UserRole::therapist;
        s.activeAccessType = ActiveAccessType::therapist;
        s.activeTherapistId = words.contains(u"own"_qs) ? kTherapist : kTherapist + 1;
    }
    s.isTestPractice = words.contains(u"testpractice"_qs);
    return s;
}

// Draws a round face in the accent colour.
class DrawnAvatars : public AvatarGeneratorService {
public:
    QCoro::Task<std::optional<QByteArray>> generate(QString accentColor, QString) override {
        QImage image(96, 128, QImage::Format_ARGB32);
        image.fill(QColor(accentColor));
        QPainter painter(&image);
        painter.setBrush(QColor(250, 225, 200));
        painter.setPen(Qt::NoPen);
        // Radii of 28 and 32 around (48, 52) put the face between x 20 and 76 and y 20 and 84,
        // inside the 96 by 128 picture.
        painter.drawEllipse(QPoint(48, 52), 28, 32);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The format has to be named, as a buffer has no file suffix to take it from.
        image.save(&buffer, "PNG");
        co_return png;
    }
};

}  // namespace

void scriptSampleAvatarGenerator(bool answers) {
    AvatarGenerator::setServiceForViews(answers ? std::make_shared<DrawnAvatars>() : nullptr);
}

void storeSampleAbsence(TherapistDetailPage& page, qint64 id, const QDate& from, const QDate& to, const QString& reason,
                        bool deleted) {
    auto* practice = page.findChild<SamplePractice*>();
    if (!practice) return;
    // absenceOf takes a char16_t literal, so it gets an empty reason here and the caller's QString
    // is put in afterwards. The status stays unset, so this is not a request.
    TherapistAbsence a = absenceOf(id, from, to, u"");
    a.reason = reason, a.deleted = deleted;
    test::await(practice->local.db->therapistAbsenceDao().insertOrUpdate(a));
}

// Words are matched whole and in any order, and an empty kind gives the defaults throughout.
// "rotation2" adds a second working week and "shifts" adds five dated shifts.
void openTherapistDetailSample(TherapistDetailPage& page, const QString& kind) {
    const QStringList words = kind.split(u'-', Qt::SkipEmptyParts);
    const auto has = [&](const char16_t* w) { return words.contains(QString::fromUtf16(w)); };
    auto* practice = new SamplePractice(&page);
    auto& db = *practice->local.db;
    // The sample's dates are counted from this day. For "rotation2" the anchor is this week's
    // Monday: on a Wednesday, day 3, addDays(1 - 3) goes back two days, and on a Monday it stays
    // put.
    const QDate today = Clock::now().toLocal().date();

    Office office;
    office.id = kOffice, office.zip = u"80331"_qs, office.name = u"Praxis am Markt"_qs;
    if (has(u"roster")) office.schedulingMode = u"roster"_qs;
    // Collects only the rights that are taken away. With neither word it stays empty and the
    // office keeps its role permissions unset, instead of storing an empty entry.
    Json receptionist = Json::object();
    if (has(u"nomanage")) receptionist["manage_therapists"] = false;
    if (has(u"noabsencerights")) receptionist["manage_absences"] = false;
    if (!receptionist.empty()) office.rolePermissions = Json{{"receptionist", receptionist}};
    test::await(db.officeDao().replaceOffice(office));
    practice->offices.add({office});
    practice->lock.add(personFor(words));

    std::vector<Treatment> catalogue{catalogued(1, u"Krankengymnastik", u"physiotherapie"),
                                     catalogued(2, u"Manuelle Therapie", u"physiotherapie"),
                                     catalogued(3, u"Manuelle Lymphdrainage 45 Minuten", u"physiotherapie"),
                                     catalogued(4, u"Befunderhebung und Erstgespräch", u"physiotherapie", true),
                                     catalogued(5, u"Krankengymnastik am Gerät", u"sporttherapie"),
                                     catalogued(6, u"Rückenfit im Kleingruppentraining", u"sporttherapie")};
    // The therapist's links to treatments 1, 2 and 5 are still written further down, whatever the
    // catalogue holds.
    if (has(u"notreatments")) catalogue = {catalogued(4, u"Befunderhebung und Erstgespräch", u"physiotherapie", true)};
    test::await(db.treatmentDao().insertAll(catalogue));
    if (!has(u"noblocks"))
        test::await(db.heilpraktikerServiceBlockDao().insertAll(
            {HeilpraktikerServiceBlock{.id = 11, .name = u"Erstbehandlung Naturheilkunde"_qs, .officeId = kOffice},
             HeilpraktikerServiceBlock{.id = 12, .name = u"Akupunktur-Sitzung"_qs, .officeId = kOffice}}));

    std::optional<TherapistWithDetails> shown;
    // With "create" nothing is stored for a therapist and `shown` stays empty, so the words about
    // the therapist have no effect.
    if (!has(u"create")) {
        Therapist t;
        t.id = kTherapist, t.officeId = kOffice;
        const bool male = has(u"male");
        t.firstName = male ? u"Daniel"_qs : u"Katrin"_qs;
        t.lastName = male ? u"Brückner"_qs : u"Engel"_qs;
        t.gender = male ? u"male"_qs : u"female"_qs;
        // "petrol" wins over the colour of "male": "male-petrol" gives 1, "male" alone 3, neither
        // 0.
        t.color = has(u"petrol") ? 1 : male ? 3 : 0;
        t.email = male ? u"daniel.brueckner@praxis-am-markt.de"_qs : u"katrin.engel@praxis-am-markt.de"_qs;
        t.phoneNumber = male ? u"089 2345691"_qs : u"089 2345678"_qs;
        t.vacationDays = 30;
        // The first match wins, so "sport-noroles" still has the sport roles. "noroles" leaves the
        // field unset rather than empty; the typed optional gives the two branches a common type,
        // which a bare nullopt beside a QString would not.
        t.roles = has(u"sport")      ? u"physiotherapist,sport_therapist"_qs
                  : has(u"hponly")   ? u"heilpraktiker"_qs
                  : has(u"noroles") ? std::optional<QString>()
                                     : u"physiotherapist,heilpraktiker"_qs;
        t.serviceBlockIds = u"11"_qs;
        t.active = !has(u"inactive");
        if (!has(u"nopicture"))
            t.imageUrl = male ? u"asset://assets/images/demo/therapeut.webp"_qs
                              : u"asset://assets/images/demo/therapeutin.webp"_qs;
        if (!has(u"nopin")) t.unlockPinHash = u"hash"_qs, t.unlockPinSalt = u"salt"_qs;
        if (!has(u"nofeed")) t.calendarFeedToken = u"3f0c1d52-8a7e-4c1b-9e55-2b7f4a9d6c10" "8d2e61f04b7a4c3e9f1a5b6c7d8e9f00"_qs;
        // A two-week rotation that started this week.
        if (has(u"rotation2")) t.rotationWeeks = 2, t.rotationAnchorDate = Timestamp::localMidnight(today.addDays(1 - today.dayOfWeek()));
        test::await(db.therapistDao().insertOrUpdate(t));
        if (has(u"rotation2")) {
            std::vector<TherapistWorkingHour> hours;
            // Weekdays count from 0 for Monday, so the second week has Monday, Tuesday and
            // Thursday from 9:00 to 15:30 and Saturday until 12:30. The ids 120 to 125 keep clear
            // of the first week's 100 to 104.
            for (int day : {0, 1, 3, 5})
                hours.push_back(TherapistWorkingHour{.id = 120 + day, .createdAt = Timestamp::localMidnight(today),
                                                     .therapistId = kTherapist, .weekday = day, .startTime = {9, 0},
                                                     .endTime = {day == 5 ? 12 : 15, 30}, .officeId = kOffice,
                                                     .weekIndex = 1});
            test::await(db.therapistWorkingHoursDao().insertAll(hours));
        }
        if (has(u"shifts")) {
            std::vector<TherapistShift> shifts;
            qint64 id = 140;
            // Each entry is a day offset with a start and an end hour. Offset 1 comes twice, which
            // splits tomorrow into 8 to 12 and 13 to 17 under the ids 141 and 142. Offset -3 gives
            // a shift in the past.
            for (const auto& [offset, start, end] : std::vector<std::tuple<int, int, int>>{
                     {-3, 8, 14}, {1, 8, 12}, {1, 13, 17}, {2, 10, 18}, {6, 7, 13}})
                shifts.push_back(TherapistShift{.id = id++, .createdAt = Timestamp::localMidnight(today),
                                                .therapistId = kTherapist, .date = Timestamp::localMidnight(today.addDays(offset)),
                                                .startTime = {start, 0}, .endTime = {end, 0}, .officeId = kOffice});
            test::await(db.therapistShiftDao().insertAll(shifts));
        }
        if (!has(u"nohours")) {
            std::vector<TherapistWorkingHour> hours;
            for (int day = 0; day < 5; ++day)
                hours.push_back(TherapistWorkingHour{.id = 100 + day, .createdAt = Timestamp::localMidnight(today),
                                                     .therapistId = kTherapist, .weekday = day, .startTime = {8, 0},
                                                     .endTime = {day == 4 ? 13 : 17, 0}, .officeId = kOffice});
            test::await(db.therapistWorkingHoursDao().insertAll(hours));
        }
        test::await(db.therapistTreatmentDao().insertAll(
            {TherapistTreatment{.id = 31, .therapistId = kTherapist, .treatmentId = 1, .officeId = kOffice},
             TherapistTreatment{.id = 32, .therapistId = kTherapist, .treatmentId = 2, .officeId = kOffice},
             TherapistTreatment{.id = 33, .therapistId = kTherapist, .treatmentId = 5, .officeId = kOffice}}));
        if (!has(u"noabsences")) {
            // One absence, 204, covers today and tomorrow; three lie before it and two after. As
            // the days move with the clock, the year they fall in moves too: on 10 January, 201
            // starts in November. "noabsences" skips the whole block, so it also overrides
            // "tworequests".
            std::vector<TherapistAbsence> absences{
                absenceOf(201, today.addDays(-44), today.addDays(-40), u"Urlaub"),
                absenceOf(202, today.addDays(-21), today.addDays(-20), u"Krankheit"),
                absenceOf(203, today.addDays(-8), today.addDays(-8), u"Fortbildung bezahlt"),
                absenceOf(204, today, today.addDays(1), u"Sonstiges"),
                absenceOf(205, today.addDays(18), today.addDays(29), u"Urlaub"),
                absenceOf(206, today.addDays(40), today.addDays(44), u"Urlaub", u"requested"_qs)};
            if (has(u"tworequests"))
                absences.push_back(absenceOf(207, today.addDays(60), today.addDays(61), u"Fortbildung unbezahlt",
                                             u"requested"_qs));
            test::await(db.therapistAbsenceDao().insertAll(absences));
        }
        // Has to come after the inserts: only the first value is taken, so a row written later
        // would be missing from `shown`.
        const auto first = test::await(practice->therapists.observeTherapistWithDetailsById(kTherapist).first());
        if (first) shown = *first;
    }

    int tab = 0;
    // "tab2" gives 2. A rest that is not a number gives 0, and with several such words the last
    // one counts.
    for (const QString& w : words)
        if (w.startsWith(u"tab"_qs)) tab = w.mid(3).toInt();

    // The raw pointers below lead into the practice, which must outlive the view model. As a child
    // of the page it is deleted in the page's QObject destructor, which runs after the page's own
    // members are gone.
    TherapistDetailViewModel::Dependencies d;
    d.entities = &practice->local.entities, d.links = &practice->local.links, d.children = &practice->local.children;
    d.office = &practice->office, d.therapists = &practice->therapists, d.holidays = &practice->holidays;
    d.lockStates = practice->lock, d.permissions = practice->permissions.get();
    d.backendUrl = u"https://backend.praxis-am-markt.de"_qs;
    d.pickImage = []() -> QCoro::Task<std::optional<PickedImage>> { co_return std::nullopt; };
    d.promptNewPin = [](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    auto vm = std::make_unique<TherapistDetailViewModel>(shown, std::vector<TherapistWithDetails>{}, tab, d);
    // Switches to edit mode before the page gets the view model, so the page opens in that mode.
    if (has(u"edit")) vm->editTherapist();
    page.open(std::move(vm));
}

}  // namespace halvex::samples
