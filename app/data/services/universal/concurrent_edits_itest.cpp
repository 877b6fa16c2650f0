// Two installations of one practice editing the same record against the stand-in, for every kind of
// record the screens change: different columns at once and one after the other (the second from a
// cache that does not have the first change yet) keep both, the same column ends with the later value,
// and both caches agree with the backend afterwards. Beside them: an edit of a record deleted elsewhere,
// a list column changed by two installations, child rows replaced by one while the other edits, and the
// treatments of a prescription with their counts changed at both.
#include "data/crypto/field_crypto.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/anamnesis_form.h"
#include "data/entities/db/email_template.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/room.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/db/treatment.h"
#include "data/entities/db/treatment_links.h"
#include "data/entities/db/waitlist_entry.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace halvex {
namespace {
namespace concurrent_edits {

using namespace halvex::test;

// One desk: a signed-in client, a cache database of its own and the sync stack over both. Two of
// these made from one practice share nothing on this side, so whatever one learns of the other's
// save has come through the backend.
struct Installation {
    TestClient client;
    std::unique_ptr<db::AppDatabase> db;
    std::unique_ptr<SyncStack> sync;

    // The stack takes references to the client and the database, so it is built in the body, once
    // both exist. Both desks sign in with the same admin address and differ in the database path;
    // giving them one path would let them share a cache and hide stale reads.
    Installation(const Practice& practice, const QString& path)
        : client(signedIn(practice.adminEmail)), db(openTestDatabase(path)) {
        sync = std::make_unique<SyncStack>(*client, *db, TimerSource::system());
    }
    // The stack goes before the database it refers to. The client outlives both, since members are
    // destroyed after this body has run.
    ~Installation() {
        sync.reset();
        db.reset();
    }
    // The service a record type is registered with.
    template <typename T>
    BaseUniversalService& service() {
        // Entities are asked first, then links; children is the fallback and is not asked. A type
        // registered with none of the three therefore ends up at children as well, so a new Kind
        // needs a type that one of them knows.
        if (sync->entities.isRegistered(RecordTypeName<T>::name())) return sync->entities;
        if (sync->links.isRegistered(RecordTypeName<T>::name())) return sync->links;
        return sync->children;
    }
    // Reads this desk's own copy through the type's dao, which is how the tests see what a desk
    // would show. An empty result means that the cache gives out no such row, which is what the
    // deleted room is checked for.
    template <typename T>
    std::optional<T> cached(qint64 id) {
        return await(service<T>().template getConfig<T>().dao->getById(id));
    }
    // ASSERT_TRUE needs a function returning void and leaves only this one: after a failed load
    // the calling test goes on with the cache as it was. The type's name in the message tells
    // which load it was.
    template <typename T>
    void load() {
        ASSERT_TRUE(await(service<T>().template initialLoadFromRemote<T>())) << RecordTypeName<T>::name().toStdString();
    }
};

// A row as plain values, without its times (the cache keeps some to the millisecond only).
template <typename T>
Json plain(BaseUniversalService& service, const T& record) {
    // The table's name goes in with the row so that enciphered columns are opened. What is left to
    // compare are the values themselves, and a failure prints readable text.
    Json row = DecryptedRow(service.getConfig<T>().tableName, record.toJson()).json();
    row.erase("created_at");
    row.erase("updated_at");
    return row;
}

// One kind of record: how one is made, two changes of different columns, and a column both may set.
template <typename T>
struct Kind {
    // Goes into the trace and the messages, as all kinds of a test run through the same lines of
    // runKind.
    const char* name;
    // Returns a record without an id; stored adds it and takes the id from the answer. It is
    // called anew for each of the three scenarios, so the backend has to accept several records
    // made alike.
    std::function<T(const Practice&, qint64 therapistId, qint64 patientId)> make;
    // first and second have to set different columns, and to values that make does not give, or
    // the checks would pass without a save. A type with one editable column gives a second that
    // does nothing and a hasSecond that returns true.
    std::function<void(T&)> first;
    std::function<bool(const T&)> hasFirst;
    std::function<void(T&)> second;
    std::function<bool(const T&)> hasSecond;
    // May set the same column as first or second, because the scenario using it starts with a
    // record of its own. shared must read back the very column set here.
    std::function<void(T&, const QString&)> setShared;
    std::function<QString(const T&)> shared;
};

// Members are initialised in the order they stand in, and later ones use earlier ones: the
// installations need the practice's admin address and the directory, the patient needs the front
// desk's client. Destruction runs backwards, so both databases are closed before the directory is
// removed.
struct World {
    Practice practice = createPractice(u"Praxis Zwei Plätze"_qs);
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    Installation front{practice, dir->filePath(u"front.db"_qs)};
    Installation room{practice, dir->filePath(u"room.db"_qs)};
    qint64 therapistId = addTherapist(practice, u"Tina"_qs, u"Therapeutin"_qs);
    qint64 patientId = addPatientRow(*front.client, practice.officeId, "Erika", "Mustermann");
};

// Adds one record at the front desk and loads it into both caches, so both desks start from the
// same version. The check is an EXPECT because ASSERT cannot be used in a function that returns a
// value.
template <typename T>
T stored(World& w, const Kind<T>& kind) {
    const auto added = await(w.front.service<T>().add(kind.make(w.practice, w.therapistId, w.patientId)));
    EXPECT_TRUE(added && added->id) << kind.name;
    w.front.load<T>();
    w.room.load<T>();
    return *added;
}

// Both caches, after a load each, hold what the backend holds.
template <typename T>
void expectCachesAgree(World& w, const Kind<T>& kind, qint64 id, const char* scenario) {
    // Loading first means this checks where the caches end up, not what a save left in them. Tests
    // that care about the cache right after a save read it before any load.
    w.front.load<T>();
    w.room.load<T>();
    BaseUniversalService& service = w.front.service<T>();
    // The backend's row goes through fromJson here and back through toJson in plain, as a cached
    // record does, so defaults and number or time formats are the same on both sides. The
    // temporary bytes behind constData live until the whole expression is done.
    const T remote = service.getConfig<T>().fromJson(readRow(service.getConfig<T>().tableName.toUtf8().constData(), id));
    // The front desk's service serves for both comparisons, as it gives no more than the table
    // name and the conversion; the records come from the respective cache.
    for (Installation* i : {&w.front, &w.room}) {
        const auto cached = i->cached<T>(id);
        ASSERT_TRUE(cached) << kind.name << ' ' << scenario;
        EXPECT_EQ(plain(service, *cached), plain(service, remote)) << kind.name << ' ' << scenario;
    }
}

// Runs three scenarios, each on a freshly stored record so that no result of one can satisfy a
// check of the next. An update gets the edited record and the version the desk had loaded; the
// difference of the two is what the desk means to change.
template <typename T>
void runKind(World& w, const Kind<T>& kind) {
    SCOPED_TRACE(kind.name);
    BaseUniversalService& table = w.front.service<T>();
    auto remote = [&](qint64 id) {
        return table.getConfig<T>().fromJson(readRow(table.getConfig<T>().tableName.toUtf8().constData(), id));
    };

    {  // Both desks save at the same moment, from the same version.
        const T record = stored(w, kind);
        const qint64 id = *record.id;
        // Each desk's base comes from its own cache, as a form would have it, and is kept
        // unchanged beside the edited copy. If the copy were passed as its own base, there would
        // be no difference to send.
        const T frontBase = *w.front.cached<T>(id), roomBase = *w.room.cached<T>(id);
        T a = frontBase, b = roomBase;
        kind.first(a);
        kind.second(b);
        // Both updates are called before either is awaited. Awaiting the first one here would turn
        // this into the next scenario.
        auto one = w.front.service<T>().update(a, frontBase);
        auto other = w.room.service<T>().update(b, roomBase);
        EXPECT_TRUE(await(std::move(one)));
        EXPECT_TRUE(await(std::move(other)));
        const T now = remote(id);
        EXPECT_TRUE(kind.hasFirst(now)) << "at once: the first desk's change was lost";
        EXPECT_TRUE(kind.hasSecond(now)) << "at once: the second desk's change was lost";
        expectCachesAgree(w, kind, id, "at once");
    }
    {  // One after the other: the second desk's cache has not seen the first change.
        const T record = stored(w, kind);
        const qint64 id = *record.id;
        // The room desk's base is read before the front desk saves, and no load follows, so its
        // later edit starts from the old version.
        const T frontBase = *w.front.cached<T>(id), roomBase = *w.room.cached<T>(id);
        T a = frontBase;
        kind.first(a);
        ASSERT_TRUE(await(w.front.service<T>().update(a, frontBase)));
        T b = roomBase;
        kind.second(b);
        // b still holds the old value in the column the front desk has just changed, but so does
        // roomBase. For the therapist, the phone number is missing in both and the e-mail differs,
        // so the stored 0171 5550101 has to survive this save.
        ASSERT_TRUE(await(w.room.service<T>().update(b, roomBase)));
        const T now = remote(id);
        EXPECT_TRUE(kind.hasFirst(now)) << "one after the other: the first desk's change was lost";
        EXPECT_TRUE(kind.hasSecond(now)) << "one after the other: the second desk's change was lost";
        expectCachesAgree(w, kind, id, "one after the other");
    }
    {  // The same column: the later save wins.
        const T record = stored(w, kind);
        const qint64 id = *record.id;
        const T frontBase = *w.front.cached<T>(id), roomBase = *w.room.cached<T>(id);
        T a = frontBase, b = roomBase;
        // Both desks set one column to different texts from the same base, so both saves carry it.
        // The awaits below fix the order: "Vorne" is stored first, "Hinten" after it.
        kind.setShared(a, u"Vorne"_qs);
        kind.setShared(b, u"Hinten"_qs);
        ASSERT_TRUE(await(w.front.service<T>().update(a, frontBase)));
        ASSERT_TRUE(await(w.room.service<T>().update(b, roomBase)));
        EXPECT_EQ(kind.shared(remote(id)), u"Hinten"_qs);
        expectCachesAgree(w, kind, id, "same column");
        // The desk whose value was replaced must show the later one too, after the load that
        // expectCachesAgree did.
        EXPECT_EQ(kind.shared(*w.front.cached<T>(id)), u"Hinten"_qs);
    }
}

// A fixed midnight in UTC, so no run depends on the current day. It is a whole second, which the
// cache can keep without loss.
const Timestamp kMonday = Timestamp::utcFromParts(QDate(2027, 3, 8), QTime(0, 0));

// All kinds run in one world, one after the other, and leave their rows behind; the checks go by
// record id, so earlier kinds do not disturb later ones. A new kind has to meet the conditions
// given at Kind's functions.
TEST(ConcurrentEditsITest, EveryKindKeepsBothDesksChanges) {
    World w;
    runKind(w, Kind<Therapist>{
                   "therapist",
                   [](const Practice& p, qint64, qint64) {
                       return Therapist{.firstName = u"Lena"_qs, .lastName = u"Berg"_qs, .officeId = p.officeId};
                   },
                   [](Therapist& t) { t.phoneNumber = u"0171 5550101"_qs; },
                   [](const Therapist& t) { return t.phoneNumber == u"0171 5550101"_qs; },
                   [](Therapist& t) { t.email = u"lena@praxis.de"_qs; },
                   [](const Therapist& t) { return t.email == u"lena@praxis.de"_qs; },
                   [](Therapist& t, const QString& v) { t.lastName = v; },
                   [](const Therapist& t) { return t.lastName; }});
    runKind(w, Kind<TherapistAbsence>{
                   "absence",
                   [](const Practice& p, qint64 therapist, qint64) {
                       // Times are counted in microseconds: one day is 86400 * 1000000 =
                       // 86,400,000,000, more than 32 bits hold, hence the LL. The absence first
                       // ends on 9 March; the front desk moves that to 11 March, while the room
                       // desk sets the status.
                       return TherapistAbsence{.therapistId = therapist,
                                               .officeId = p.officeId,
                                               .createdAt = kMonday,
                                               .startDate = kMonday,
                                               .endDate = kMonday.addMicros(86400LL * 1000000),
                                               .reason = u"Urlaub"_qs};
                   },
                   [](TherapistAbsence& a) { a.endDate = kMonday.addMicros(3 * 86400LL * 1000000); },
                   [](const TherapistAbsence& a) { return a.endDate.isSameInstant(kMonday.addMicros(3 * 86400LL * 1000000)); },
                   [](TherapistAbsence& a) { a.status = TherapistAbsence::kRequested.toString(); },
                   [](const TherapistAbsence& a) { return a.isRequested(); },
                   [](TherapistAbsence& a, const QString& v) { a.reason = v; },
                   [](const TherapistAbsence& a) { return a.reason; }});
    runKind(w, Kind<TherapistMeeting>{
                   "meeting",
                   [](const Practice& p, qint64, qint64) {
                       // The meeting starts at 8:00 and ends at 9:00. One desk moves it from
                       // weekday 0 to 3, the other lets it end at 9:30, so the result must have
                       // both, a combination that neither desk has had on its screen.
                       return TherapistMeeting{.createdAt = kMonday,
                                               .officeId = p.officeId,
                                               .title = u"Teamsitzung"_qs,
                                               .weekday = 0,
                                               .startTime = {8, 0},
                                               .endTime = {9, 0}};
                   },
                   [](TherapistMeeting& m) { m.weekday = 3; },
                   [](const TherapistMeeting& m) { return m.weekday == 3; },
                   [](TherapistMeeting& m) { m.endTime = {9, 30}; },
                   [](const TherapistMeeting& m) { return m.endTime == TimeOfDay{9, 30}; },
                   [](TherapistMeeting& m, const QString& v) { m.title = v; },
                   [](const TherapistMeeting& m) { return m.title; }});
    runKind(w, Kind<Treatment>{
                   "treatment",
                   [](const Practice& p, qint64, qint64) {
                       // Both changes are to numbers: the price goes from 2500 to 2800 cents and
                       // the duration from 20 to 30. A save that sent the whole record would put
                       // one of them back to its old value.
                       return Treatment{.name = u"Krankengymnastik"_qs, .duration = 20, .officeId = p.officeId, .priceCents = 2500};
                   },
                   [](Treatment& t) { t.priceCents = 2800; },
                   [](const Treatment& t) { return t.priceCents == 2800; },
                   [](Treatment& t) { t.duration = 30; },
                   [](const Treatment& t) { return t.duration == 30; },
                   [](Treatment& t, const QString& v) { t.name = v; },
                   [](const Treatment& t) { return t.name; }});
    runKind(w, Kind<AccidentInsurer>{
                   "accident insurer",
                   [](const Practice& p, qint64, qint64) {
                       // City and e-mail are both left out here, so each desk fills a column that
                       // was empty when it loaded the record.
                       return AccidentInsurer{.officeId = p.officeId, .name = u"BG Bau"_qs};
                   },
                   [](AccidentInsurer& i) { i.city = u"Berlin"_qs; },
                   [](const AccidentInsurer& i) { return i.city == u"Berlin"_qs; },
                   [](AccidentInsurer& i) { i.email = u"info@bgbau.de"_qs; },
                   [](const AccidentInsurer& i) { return i.email == u"info@bgbau.de"_qs; },
                   [](AccidentInsurer& i, const QString& v) { i.name = v; },
                   [](const AccidentInsurer& i) { return i.name; }});
    runKind(w, Kind<AnamnesisForm>{
                   "anamnesis form",
                   [](const Practice& p, qint64, qint64) {
                       // showComplaints keeps its default here. The check that it is off
                       // afterwards says something only as long as that default is on.
                       return AnamnesisForm{.officeId = p.officeId, .name = u"Erstaufnahme"_qs, .createdAt = kMonday, .updatedAt = kMonday};
                   },
                   [](AnamnesisForm& f) { f.showComplaints = false; },
                   [](const AnamnesisForm& f) { return !f.showComplaints; },
                   [](AnamnesisForm& f) { f.defaultForType = u"physiotherapy"_qs; },
                   [](const AnamnesisForm& f) { return f.defaultForType == u"physiotherapy"_qs; },
                   [](AnamnesisForm& f, const QString& v) { f.name = v; },
                   [](const AnamnesisForm& f) { return f.name; }});
    runKind(w, Kind<HeilpraktikerServiceBlock>{
                   "service block",
                   [](const Practice& p, qint64, qint64) {
                       // The name is the one column changed here, so the room desk saves a record
                       // equal to its base. That update has nothing to send but must still report
                       // success, and must not put the old name back over "Erstanamnese lang".
                       return HeilpraktikerServiceBlock{.name = u"Erstanamnese"_qs, .officeId = p.officeId};
                   },
                   [](HeilpraktikerServiceBlock& b) { b.name = u"Erstanamnese lang"_qs; },
                   [](const HeilpraktikerServiceBlock& b) { return b.name == u"Erstanamnese lang"_qs; },
                   [](HeilpraktikerServiceBlock&) {},
                   [](const HeilpraktikerServiceBlock&) { return true; },
                   [](HeilpraktikerServiceBlock& b, const QString& v) { b.name = v; },
                   [](const HeilpraktikerServiceBlock& b) { return b.name; }});
    runKind(w, Kind<EmailTemplate>{
                   "e-mail template",
                   [](const Practice& p, qint64, qint64) {
                       // Body and identifier are changed and the title is the shared column, so
                       // each of the three texts given here is edited in some scenario.
                       return EmailTemplate{.officeId = p.officeId, .identifier = u"reminder"_qs, .title = u"Erinnerung"_qs, .body = u"Hallo"_qs};
                   },
                   [](EmailTemplate& t) { t.body = u"Hallo und bis bald"_qs; },
                   [](const EmailTemplate& t) { return t.body == u"Hallo und bis bald"_qs; },
                   [](EmailTemplate& t) { t.identifier = u"reminder_2"_qs; },
                   [](const EmailTemplate& t) { return t.identifier == u"reminder_2"_qs; },
                   [](EmailTemplate& t, const QString& v) { t.title = v; },
                   [](const EmailTemplate& t) { return t.title; }});
    runKind(w, Kind<Invoice>{
                   "invoice draft",
                   [](const Practice& p, qint64, qint64 patient) {
                       // Notes are left out and serve as the shared column, which is why shared
                       // has to read an optional. The service dates are one text column holding a
                       // JSON list; a save replaces that text as a whole.
                       return Invoice{.officeId = p.officeId,
                                      .patientId = patient,
                                      .createdAt = kMonday,
                                      .payerType = u"self_pay"_qs,
                                      .type = u"without_prescription"_qs,
                                      .status = u"draft"_qs,
                                      .currency = u"EUR"_qs,
                                      .totalCents = 5000};
                   },
                   [](Invoice& i) { i.totalCents = 7500; },
                   [](const Invoice& i) { return i.totalCents == 7500; },
                   [](Invoice& i) { i.serviceDates = u"[\"2027-03-08\"]"_qs; },
                   [](const Invoice& i) { return i.serviceDates == u"[\"2027-03-08\"]"_qs; },
                   [](Invoice& i, const QString& v) { i.notes = v; },
                   [](const Invoice& i) { return i.notes.value_or(QString()); }});
    // "Ohne Rechnung abschließen" sets the closing time only; another desk corrects the diagnosis.
    runKind(w, Kind<Prescription>{
                   "prescription",
                   [](const Practice& p, qint64, qint64 patient) {
                       // For the closing time it is enough that one is set. The doctor is the
                       // shared column and holds nothing at first, so in that scenario both desks
                       // fill an empty field.
                       return Prescription{.createdAt = kMonday, .patientId = patient, .officeId = p.officeId,
                                           .numberOfAppointments = 6, .diagnosis = u"Lumbago"_qs};
                   },
                   [](Prescription& r) { r.billingClosedAt = kMonday; },
                   [](const Prescription& r) { return r.billingClosedAt.has_value(); },
                   [](Prescription& r) { r.diagnosis = u"Lumbago, chronisch"_qs; },
                   [](const Prescription& r) { return r.diagnosis == u"Lumbago, chronisch"_qs; },
                   [](Prescription& r, const QString& v) { r.doctor = v; },
                   [](const Prescription& r) { return r.doctor.value_or(QString()); }});
    runKind(w, Kind<OfficeDocument>{
                   "practice document",
                   [](const Practice& p, qint64, qint64) {
                       // The version is left at its default here and must differ from the "2.0"
                       // that the room desk sets, or that change would be none.
                       return OfficeDocument{.officeId = p.officeId, .type = u"privacy"_qs, .title = u"Datenschutz"_qs,
                                             .content = u"Text"_qs, .createdAt = kMonday, .updatedAt = kMonday};
                   },
                   [](OfficeDocument& d) { d.content = u"Neuer Text"_qs; },
                   [](const OfficeDocument& d) { return d.content == u"Neuer Text"_qs; },
                   [](OfficeDocument& d) { d.version = u"2.0"_qs; },
                   [](const OfficeDocument& d) { return d.version == u"2.0"_qs; },
                   [](OfficeDocument& d, const QString& v) { d.title = v; },
                   [](const OfficeDocument& d) { return d.title; }});
    // As with the service block, the name is all there is to change: the room desk's save is an
    // unchanged record and must leave "Raum 2" in place.
    runKind(w, Kind<Room>{
                   "room",
                   [](const Practice& p, qint64, qint64) { return Room{.name = u"Raum 1"_qs, .officeId = p.officeId}; },
                   [](Room& r) { r.name = u"Raum 2"_qs; },
                   [](const Room& r) { return r.name == u"Raum 2"_qs; },
                   [](Room&) {},
                   [](const Room&) { return true; },
                   [](Room& r, const QString& v) { r.name = v; },
                   [](const Room& r) { return r.name; }});
}

// Two text columns that hold nothing at the start; each desk fills one and sends the other as its form
// leaves an untouched field: an empty text. Neither desk's value is overwritten by the other's empty
// field, at once, one after the other, and both caches agree with the backend.
template <typename T>
Kind<T> untouchedEmpty(const char* name, std::function<T(const Practice&, qint64, qint64)> make,
                       std::optional<QString> T::* one, std::optional<QString> T::* other) {
    // The lambdas below copy these texts and the two member pointers, as they are called long
    // after this function has returned.
    const QString a = u"Vorne eingetragen"_qs, b = u"Hinten eingetragen"_qs;
    // Each desk's form sets one column and leaves an empty text, not none, in the other. Against a
    // base of none that counts as unchanged, so it is not sent. If it were, the room desk's save
    // in the second scenario would replace "Vorne eingetragen" with nothing.
    return Kind<T>{name,
                   std::move(make),
                   [=](T& r) { r.*one = a, r.*other = QString(); },
                   [=](const T& r) { return r.*one == a; },
                   [=](T& r) { r.*other = b, r.*one = QString(); },
                   [=](const T& r) { return r.*other == b; },
                   [=](T& r, const QString& v) { r.*one = v; },
                   [=](const T& r) { return (r.*one).value_or(QString()); }};
}

// make must leave out both columns named by the member pointers. If one of them held a text at the
// start, the empty text would be a cleared field, which is a change and is sent.
TEST(ConcurrentEditsITest, AnUntouchedEmptyFieldLeavesTheOtherDesksValue) {
    World w;
    const auto kinds = std::make_tuple(
        untouchedEmpty<Therapist>(
            "therapist",
            [](const Practice& p, qint64, qint64) {
                return Therapist{.firstName = u"Lena"_qs, .lastName = u"Berg"_qs, .officeId = p.officeId};
            },
            &Therapist::phoneNumber, &Therapist::email),
        untouchedEmpty<Patient>(
            "patient",
            [](const Practice& p, qint64, qint64) {
                // The patient is covered here and not in the test above; this run therefore also
                // stands for its three basic scenarios.
                return Patient{.firstName = u"Ida"_qs, .lastName = u"Brandt"_qs, .officeId = p.officeId};
            },
            &Patient::phoneNumber, &Patient::email),
        untouchedEmpty<Prescription>(
            "prescription",
            [](const Practice& p, qint64, qint64 patient) {
                // Doctor and fax are left out. The appointments are given as a plain number and
                // stay untouched by both desks.
                return Prescription{.createdAt = kMonday, .patientId = patient, .officeId = p.officeId, .numberOfAppointments = 6};
            },
            &Prescription::doctor, &Prescription::officeFax),
        untouchedEmpty<Treatment>(
            "treatment",
            [](const Practice& p, qint64, qint64) {
                // Name, duration and price are filled and must come through unchanged; short name
                // and position number are the two empty columns.
                return Treatment{.name = u"Manuelle Therapie"_qs, .duration = 20, .officeId = p.officeId, .priceCents = 2500};
            },
            &Treatment::shortName, &Treatment::positionNumber),
        untouchedEmpty<AccidentInsurer>(
            "accident insurer",
            [](const Practice& p, qint64, qint64) { return AccidentInsurer{.officeId = p.officeId, .name = u"BG Holz"_qs}; },
            &AccidentInsurer::city, &AccidentInsurer::email));
    // Every Kind<T> is a type of its own, so a tuple holds them instead of a vector. The fold over
    // the comma operator runs them from left to right, one finished before the next begins.
    std::apply([&](const auto&... kind) { (runKind(w, kind), ...); }, kinds);
}

TEST(ConcurrentEditsITest, AnEditOfARecordDeletedElsewhereIsRefusedAndItStaysDeleted) {
    World w;
    const auto room = await(w.front.sync->entities.add(Room{.name = u"Raum 1"_qs, .officeId = w.practice.officeId}));
    ASSERT_TRUE(room && room->id);
    w.front.load<Room>();
    w.room.load<Room>();
    // Taken before the deletion and used twice below: as the source of the renamed copy and as the
    // version the rename is compared with.
    const Room shown = *w.room.cached<Room>(*room->id);
    // Deleting marks the row and does not remove it, so readRow still finds it below with deleted
    // set to true.
    ASSERT_TRUE(await(w.front.sync->entities.delete_<Room>(*room->id)));

    // The other desk still lists the room and renames it.
    const UpdateResult result = await(updateChecked(w.room.sync->entities, shown.copyWith(u"Behandlung 1"_qs), shown));
    // Gone tells the caller that there is no live record left to save to. A plain false could not
    // be told from other failures.
    EXPECT_EQ(result, UpdateResult::Gone);
    const Json backend = readRow("room", *room->id);
    EXPECT_EQ(backend["deleted"], true);
    // The old name shows that the refused rename wrote nothing, not even into the row marked as
    // deleted.
    EXPECT_EQ(backend["name"], "Raum 1");
    EXPECT_FALSE(w.room.cached<Room>(*room->id)) << "the renaming desk's cache shows the room deleted";
    // A column write is refused the same way.
    EXPECT_FALSE(await(w.room.sync->entities.updateFields<Room>(*room->id, Json{{"name", "Behandlung 2"}})));
    // This call names the columns directly and brings no loaded version, so the refusal has to
    // come from the state of the row alone. The different name tells its write apart from the
    // first one.
    EXPECT_EQ(readRow("room", *room->id)["name"], "Raum 1");
}

TEST(ConcurrentEditsITest, TwoDesksTickingMembersOfOneListColumnKeepBoth) {
    World w;
    w.front.load<Therapist>();
    w.room.load<Therapist>();
    // Gives a function from the column's current value to the new one. The new role is added to
    // what the function is handed and not to what the page showed; a list built from the empty
    // page would drop the role ticked at the other desk.
    const auto roleTick = [](const char* role) {
        return [role](const Json& current) {
            // A column without a role is null and not a text, so it starts an empty list. Skipping
            // empty parts keeps "" from becoming a list with one empty role.
            QStringList roles = current.is_string() ? QString::fromStdString(current.get<std::string>()).split(u',', Qt::SkipEmptyParts)
                                                    : QStringList();
            // A role already there is not added again, so running the function on its own result
            // changes nothing.
            if (!roles.contains(QString::fromUtf8(role))) roles << QString::fromUtf8(role);
            return Json(roles.join(u',').toStdString());
        };
    };
    // Both desks' pages show no role; each ticks another one at the same moment.
    auto one = w.front.sync->entities.updateFieldFromCurrent<Therapist>(w.therapistId, u"roles"_qs, roleTick("physiotherapist"));
    // Called before the first update is awaited, so that the two overlap.
    auto other = w.room.sync->entities.updateFieldFromCurrent<Therapist>(w.therapistId, u"roles"_qs, roleTick("heilpraktiker"));
    EXPECT_TRUE(await(std::move(one)));
    EXPECT_TRUE(await(std::move(other)));
    const QStringList stored =
        QString::fromStdString(readRow("therapist", w.therapistId)["roles"].get<std::string>()).split(u',');
    EXPECT_TRUE(stored.contains(u"physiotherapist"_qs)) << stored.join(u',').toStdString();
    EXPECT_TRUE(stored.contains(u"heilpraktiker"_qs)) << stored.join(u',').toStdString();
    // Two entries: nothing lost and nothing doubled. The order is left open, since it depends on
    // which desk's write came first.
    EXPECT_EQ(stored.size(), 2);
    // Unticking one removes only that member.
    ASSERT_TRUE(await(w.front.sync->entities.updateFieldFromCurrent<Therapist>(
        w.therapistId, u"roles"_qs, [](const Json& current) {
            // This relies on the column holding a text, which the two ticks above have made sure
            // of; get would throw on null.
            QStringList roles = QString::fromStdString(current.get<std::string>()).split(u',', Qt::SkipEmptyParts);
            roles.removeAll(u"physiotherapist"_qs);
            // "physiotherapist,heilpraktiker" becomes "heilpraktiker" here. Had the last role been
            // taken away, the column would go back to null, the state it had before any tick.
            return roles.isEmpty() ? Json(nullptr) : Json(roles.join(u',').toStdString());
        })));
    EXPECT_EQ(readRow("therapist", w.therapistId)["roles"], "heilpraktiker");
    // Read without a load in between: the update itself has to put the stored value into the
    // desk's cache.
    EXPECT_EQ(w.front.cached<Therapist>(w.therapistId)->roles, u"heilpraktiker"_qs);
}

TEST(ConcurrentEditsITest, ChildRowsAreSavedByLineAndOnlyALineChangedElsewhereIsRefused) {
    World w;
    const auto block = await(w.front.sync->entities.add(HeilpraktikerServiceBlock{.name = u"Block"_qs, .officeId = w.practice.officeId}));
    ASSERT_TRUE(block && block->id);
    // Lines made here have no id, so they can keep a loaded line only through equal content. They
    // differ in nothing but the code, which therefore decides the match.
    const auto item = [&](const char* code) {
        return HeilpraktikerServiceBlockItem{.blockId = *block->id, .officeId = w.practice.officeId, .type = u"GebüH"_qs,
                                             .code = QString::fromUtf8(code), .name = u"Position"_qs, .priceCents = 1000};
    };
    // The empty base says that no lines were loaded, so the item is a new one.
    ASSERT_EQ(await(w.front.sync->children.replaceAllForParent(std::vector{item("1")}, *block->id, {})), UpdateResult::Updated);
    w.front.load<HeilpraktikerServiceBlockItem>();
    w.room.load<HeilpraktikerServiceBlockItem>();
    // Two snapshots of the same single line, one for each desk. The room desk's is used later,
    // when the front desk has saved again, and must not be read anew before that.
    const auto frontLoaded = await(w.front.sync->children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id));
    const auto roomLoaded = await(w.room.sync->children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id));
    ASSERT_EQ(frontLoaded.size(), 1u);

    // Reads past both caches, straight from the backend, as "code=price" in the order of the ids;
    // "2=1000" is the line with code 2 at 1000 cents.
    const auto remote = [&] {
        QStringList lines;
        for (const Json& r : await(serviceClient()->from(u"heilpraktiker_service_block_item"_qs).select().eq(u"block_id"_qs, *block->id).order(u"id"_qs).rows()))
            lines << QString::fromStdString(r["code"].get<std::string>()) + u'=' + QString::number(r["price_cents"].get<qint64>());
        return lines;
    };

    // The front desk adds a line; the other desk, from the lines it loaded before, removes the first,
    // which the front desk left alone: both are kept, and the first line keeps its id.
    ASSERT_EQ(await(w.front.sync->children.replaceAllForParent(std::vector{item("1"), item("2")}, *block->id, frontLoaded)),
              UpdateResult::Updated);
    const auto stored = await(w.front.sync->children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&](const auto& i) { return i.id == frontLoaded[0].id; }));
    EXPECT_EQ(await(w.room.sync->children.replaceAllForParent(std::vector<HeilpraktikerServiceBlockItem>{}, *block->id, roomLoaded)),
              UpdateResult::Updated);
    EXPECT_EQ(remote(), QStringList{u"2=1000"_qs});
    EXPECT_EQ(await(w.room.sync->children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id)).size(), 1u);

    // A line one desk changed and the other, from what it loaded before, removes: refused, nothing written,
    // and the refused desk's cache holds the stored line.
    w.front.load<HeilpraktikerServiceBlockItem>();
    const auto now = await(w.front.sync->children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id));
    // Taken while the line still costs 1000, which makes it the outdated base for the removal
    // below.
    const auto roomNow = await(w.room.sync->children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id));
    ASSERT_EQ(now.size(), 1u);
    // The copy keeps its id, so it is matched by id although its price, and with it its content,
    // is different.
    auto repriced = now[0];
    repriced.priceCents = 1500;
    EXPECT_EQ(await(w.front.sync->children.replaceAllForParent(std::vector{repriced}, *block->id, now)), UpdateResult::Updated);
    // The room desk's base says 1000 while 1500 is stored. Removing the line would throw away a
    // price this desk has not seen, so the answer is Changed and the row stays.
    EXPECT_EQ(await(w.room.sync->children.replaceAllForParent(std::vector<HeilpraktikerServiceBlockItem>{}, *block->id, roomNow)),
              UpdateResult::Changed);
    EXPECT_EQ(remote(), QStringList{u"2=1500"_qs}) << "the refused save wrote something";
    const auto roomAfter = await(w.room.sync->children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id));
    ASSERT_EQ(roomAfter.size(), 1u);
    EXPECT_EQ(roomAfter[0].priceCents, 1500) << "the refusal left the stale line in the cache";
    // The same removal from the refreshed lines goes through: the refusal was about the outdated
    // base, not about the removal.
    EXPECT_EQ(await(w.room.sync->children.replaceAllForParent(std::vector<HeilpraktikerServiceBlockItem>{}, *block->id, roomAfter)),
              UpdateResult::Updated);
    EXPECT_TRUE(remote().isEmpty());
}

TEST(ConcurrentEditsITest, TreatmentLinksKeepTheCountsTheOtherDeskChanged) {
    World w;
    // Link rows carry the practice each installation has stored.
    for (Installation* i : {&w.front, &w.room}) ASSERT_TRUE(await(i->sync->office.initialLoadFromRemote()));
    const auto treatment = [&](const char* name) {
        const auto added = await(w.front.sync->entities.add(
            Treatment{.name = QString::fromUtf8(name), .duration = 20, .officeId = w.practice.officeId, .priceCents = 2500}));
        EXPECT_TRUE(added && added->id);
        return added ? added->id.value_or(0) : 0;
    };
    const qint64 t = treatment("Krankengymnastik"), u = treatment("Manuelle Therapie");
    using Links = std::map<qint64, qint64>;  // treatment to count
    // The link's own column besides the two ids, in the form in which both the loaded base and the
    // wanted counts are given.
    const auto count = [](qint64 n) { return Json{{"count", n}}; };
    const auto remoteLinks = [&](qint64 prescription) {
        Links out;
        const Json rows = await(serviceClient()->from(u"prescription_treatment"_qs).select().eq(u"prescription_id"_qs, prescription).rows());
        for (const Json& row : rows) out[row["treatment_id"].get<qint64>()] = row["count"].get<qint64>();
        return out;
    };
    // The dao returns the links of all prescriptions, and those of earlier cases are still there,
    // hence the filter.
    const auto cachedLinks = [](Installation& i, qint64 prescription) {
        Links out;
        for (const PrescriptionTreatment& link :
             await(i.sync->links.getAssociationConfig<PrescriptionTreatment, Prescription, Treatment>().linkDao->getAll()))
            if (link.prescriptionId == prescription) out[link.treatmentId] = link.count;
        return out;
    };
    // As the prescription page loads them: each link with its count.
    const auto loaded = [&](Installation& i, qint64 prescription) {
        LoadedLinks base;
        for (const auto& [treatment, n] : cachedLinks(i, prescription)) base.add(treatment, Json{{"count", n}});
        return base;
    };
    // ids is the full list the desk wants: a loaded link that is not named in it is removed. base
    // is what the desk's page had loaded, and counts gives the values for the links by treatment.
    const auto sync = [](Installation& i, qint64 prescription, std::vector<qint64> ids, LoadedLinks base,
                         std::map<qint64, Json> counts) {
        return i.sync->links.syncAssociations<PrescriptionTreatment, Prescription, Treatment>(prescription, std::move(ids),
                                                                                              std::move(base), std::move(counts));
    };

    struct Case {
        const char* name;
        bool betweenReadAndWrite;  // the other desk's save lands between this desk's read and its write
        qint64 frontCountOfT;      // 2: left as loaded
        qint64 expectedT;
    };
    // In the first two cases this desk sends T with 2, the count it loaded, so T is unchanged here
    // and the other desk's 5 stays. In the third it sends 7 against a loaded 2, a change of its
    // own, and being the later save it replaces the 5.
    for (const Case& c : {Case{"one after the other", false, 2, 5}, Case{"between read and write", true, 2, 5},
                          Case{"the same count: the later wins", false, 7, 7}}) {
        SCOPED_TRACE(c.name);
        // A new prescription for each case, so that its links start from nothing.
        const auto prescription = await(w.front.sync->entities.add(
            Prescription{.createdAt = kMonday, .patientId = w.patientId, .officeId = w.practice.officeId, .numberOfAppointments = 6}));
        ASSERT_TRUE(prescription && prescription->id);
        const qint64 p = *prescription->id;
        await(sync(w.front, p, {t}, {}, {{t, count(2)}}));
        w.front.load<PrescriptionTreatment>();
        w.room.load<PrescriptionTreatment>();
        // Both bases hold T with 2. They are read before the other desk saves; read later, the
        // front desk's could already hold the 5 and the case would lose its point.
        const LoadedLinks frontBase = loaded(w.front, p), roomBase = loaded(w.room, p);

        // The other desk sets T's count to 5; this desk, from what it loaded before, adds U.
        const auto roomSave = [&]() -> QCoro::Task<void> { co_await sync(w.room, p, {t}, roomBase, {{t, count(5)}}); };
        DebugLogCapture log;
        bool held = false;
        if (c.betweenReadAndWrite)
            w.front.client->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
                // Lets all other requests pass, and this one too after the first time. The front
                // desk sends the call again after the conflict, and without held the other desk
                // would save once more before that attempt.
                if (held || !r.path.endsWith(u"/rpc/replace_child_rows_from"_qs)) co_return;
                // Set before the wait, so that a request sent meanwhile does not start a second
                // save.
                held = true;
                // The front desk's request goes out after this has finished. By then it has read
                // its links and the room desk's save is stored, so what it read is outdated. The
                // room desk has a client of its own and does not pass through this interceptor.
                co_await roomSave();
            });
        else
            await(roomSave());
        await(sync(w.front, p, {t, u}, frontBase, {{t, count(c.frontCountOfT)}, {u, count(3)}}));
        // The interceptor refers to variables of this loop pass, so it is taken off before they
        // are gone.
        w.front.client->setSendInterceptor({});
        if (c.betweenReadAndWrite) {
            // Without this check, a renamed call would let the interceptor do nothing, and the
            // case would not show that the save in between ever took place.
            EXPECT_TRUE(held);
            // The log line shows that the desk noticed the conflict and saved again; the right
            // counts alone would not tell that.
            EXPECT_TRUE(log.contains(u"🔁 prescription_treatment associations for prescription_id="_qs + QString::number(p) +
                                     u" changed meanwhile, again."_qs));
        }

        const Links expected{{t, c.expectedT}, {u, 3}};
        EXPECT_EQ(remoteLinks(p), expected);
        // Compared before the loads below, so this is what the save itself left in the cache. The
        // room desk learns of U by its load.
        EXPECT_EQ(cachedLinks(w.front, p), expected) << "the saving desk's cache holds the stored links";
        w.front.load<PrescriptionTreatment>();
        w.room.load<PrescriptionTreatment>();
        EXPECT_EQ(cachedLinks(w.front, p), expected);
        EXPECT_EQ(cachedLinks(w.room, p), expected);
    }
}

// Both desks remove the same two of three links; the other desk's save lands between this desk's read of
// the links and its write, so the ids it read outnumber the live rows and the rows it sends: that is a
// change elsewhere (read again and saved), not a malformed call.
TEST(ConcurrentEditsITest, LinksRemovedAtBothDesksBetweenReadAndWriteAreSavedAgain) {
    World w;
    for (Installation* i : {&w.front, &w.room}) ASSERT_TRUE(await(i->sync->office.initialLoadFromRemote()));
    std::vector<qint64> treatments;
    for (const char* name : {"Krankengymnastik", "Manuelle Therapie", "Massage"}) {
        const auto added = await(w.front.sync->entities.add(
            Treatment{.name = QString::fromUtf8(name), .duration = 20, .officeId = w.practice.officeId, .priceCents = 2500}));
        ASSERT_TRUE(added && added->id);
        treatments.push_back(*added->id);
    }
    const qint64 kept = treatments[0];
    const auto prescription = await(w.front.sync->entities.add(
        Prescription{.createdAt = kMonday, .patientId = w.patientId, .officeId = w.practice.officeId, .numberOfAppointments = 6}));
    ASSERT_TRUE(prescription && prescription->id);
    const qint64 p = *prescription->id;
    // Gives no counts, as this test is about which links exist and not about what they carry.
    const auto sync = [p](Installation& i, std::vector<qint64> ids, LoadedLinks base) {
        return i.sync->links.syncAssociations<PrescriptionTreatment, Prescription, Treatment>(p, std::move(ids), std::move(base), {});
    };
    await(sync(w.front, treatments, {}));
    // Serves both desks as the base of three loaded links. The empty objects name no columns, so
    // there is no count to compare.
    LoadedLinks all;
    for (qint64 t : treatments) all.add(t, Json::object());
    const auto remoteIds = [p] {
        std::set<qint64> out;
        for (const Json& row : await(serviceClient()->from(u"prescription_treatment"_qs).select().eq(u"prescription_id"_qs, p).rows()))
            out.insert(row["treatment_id"].get<qint64>());
        return out;
    };
    // The conflict below needs three links at the start: two to be removed and one that stays.
    ASSERT_EQ(remoteIds().size(), 3u);

    bool held = false;
    w.front.client->setSendInterceptor([&](const HttpRequest& r) -> QCoro::Task<void> {
        if (held || !r.path.endsWith(u"/rpc/replace_child_rows_from"_qs)) co_return;
        held = true;
        // The room desk removes its two links while the front desk's request, which still speaks
        // of all three, is waiting to be sent. When that request arrives, one live link is left.
        co_await sync(w.room, {kept}, all);
    });
    DebugLogCapture log;
    // A failure is held back until the interceptor is off and held has been checked, and is then
    // reported with its text. Left to itself, it would end the test before either.
    std::exception_ptr error;
    try {
        await(sync(w.front, {kept}, all));
    } catch (...) {
        error = std::current_exception();
    }
    w.front.client->setSendInterceptor({});
    ASSERT_TRUE(held);
    // The message after << is built only when the check fails, so exceptionText is not called
    // without an error.
    EXPECT_FALSE(error) << exceptionText(error).toStdString();
    EXPECT_TRUE(log.contains(u"🔁 prescription_treatment associations for prescription_id="_qs + QString::number(p) +
                             u" changed meanwhile, again."_qs));
    // After the second attempt the links are what both desks wanted; that the two others were
    // already gone is no failure.
    EXPECT_EQ(remoteIds(), std::set<qint64>{kept});
}

}  // namespace concurrent_edits
}  // namespace
}  // namespace halvex
