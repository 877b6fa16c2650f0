// The practice settings' writes and the backend-only mail settings against the stand-in over a real
// encrypted cache: each operation sends its columns (enciphered where the table wants it) in one
// request, the local record takes the returned row at once, a write that reaches no row fails, and the
// backend-only values fall back to their defaults one by one.
#include "data/services/office/office_settings_writer.h"

#include "data/crypto/field_crypto.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/messaging_switch.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/sync_stack.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One backend call as the send interceptor saw it, so a test can compare what left the device with
// what it expected.
struct Request {
    QByteArray method;
    QString path;
    // Percent-decoded, so a test can search for readable text such as "id=eq.5" or a
    // comma-separated select list.
    QString query;
    // A request without a body is kept as a null value, because parsing an empty text would throw.
    Json body;
};

// A signed-in device with its own cache, sync stack and writer. The order of the members matters:
// the client signs in with the practice's address, the sync stack takes the client and the cache,
// and the writer refers into the sync stack. The send interceptor captures `this`, so the object
// has to stay where it was built.
struct WriterDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    OfficeSettingsWriter writer;
    // Grows for the device's whole life in the order of sending. A test clears it right before the
    // step whose requests it counts.
    std::vector<Request> requests;

    explicit WriterDevice(const QString& name) : WriterDevice(createPractice(name)) {}
    // Another device of that practice.
    explicit WriterDevice(Practice of)
        : practice(std::move(of)),
          client(signedIn(practice.adminEmail)),
          sync(*client, *local.db, TimerSource::system()),
          writer(sync.entities, local.db->officeDao(), sync.office, &federalStateCodeForPostalCode) {
        // Without the profiles resetActivePrescriptionConfirmation would do nothing, and its test
        // would find no request.
        writer.setUserProfiles(&local.db->userProfileDao());
        // Brings the practice row into the cache, which the writer needs before it can write. It
        // runs ahead of the interceptor, so the requests of this load do not appear in `requests`.
        EXPECT_EQ(await(sync.office.initialLoadFromRemote()), practice.officeId);
        // Runs before a request is sent. Returning normally lets it go on to the backend; a test
        // can put an interceptor here that throws to play a broken connection.
        client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            // Calls to other paths pass unrecorded, so they cannot disturb the counts of one
            // request per operation.
            if (r.path.startsWith(u"/rest/v1/"))
                requests.push_back({r.method, r.path,
                                    QUrlQuery(QString::fromUtf8(r.query)).toString(QUrl::FullyDecoded),
                                    r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString())});
            // Nothing is awaited here, but this statement makes the lambda a coroutine and so
            // gives it the task it has to return.
            co_return;
        });
    }
    // Leaves out reads, for tests where only the updates count. The result is a fresh copy, so a
    // test that needs a body beyond one statement copies it out instead of keeping a reference.
    std::vector<Request> writes() const {
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.method == "PATCH") out.push_back(r);
        return out;
    }
    // Asks the cache and not the backend, so it shows what the writer itself put there after its
    // write.
    std::optional<Office> localRecord() { return await(local.db->officeDao().getOfficeById(practice.officeId)); }
};

// The written keys of a record, deciphered: two records with the same values give the same object.
Json plain(const Office& o) { return FieldCrypto::instance().decryptEntityJson(u"office", o.toJson()); }

// All cases run on one device and one practice row, so each starts from what the earlier ones
// stored. After the table come the operations with a rule of their own: the end of the onboarding,
// the start mode and the two counters.
TEST(OfficeSettingsWriterItest, EachSettingSendsItsColumnsInOneRequestAndTheLocalRecordTakesTheReturnedRow) {
    WriterDevice d(u"Praxis Einstellungen"_qs);
    OfficeSettingsWriter& w = d.writer;
    struct Case {
        const char* name;
        // A function and not a started task: the write must begin only after the loop has cleared
        // the recorded requests and set its interceptor.
        std::function<QCoro::Task<void>()> write;
        // The exact body expected, and afterwards also the values looked up in the backend row.
        Json columns;
    };
    // The order carries meaning. The first no-show case stores 2500 cents and 15 percent with the
    // mode off; the second then differs in all three columns (a mode, no cents, 20 percent) and so
    // sends all three. Likewise the home visit fee is set to 1250 before it is removed. Moving a
    // case can change which columns its request contains.
    const Case cases[] = {
        {"insurance scope",
         [&] { return w.updateInsuranceScope(InsuranceScope::privateOnly); },
         {{"insurance_scope", "private_only"}, {"gkv_enabled", false}}},
        {"statutory scope",
         [&] { return w.updateInsuranceScope(InsuranceScope::statutoryOnly); },
         {{"insurance_scope", "statutory_only"}, {"gkv_enabled", true}}},
        {"duration preset",
         [&] { return w.updateAppointmentDurationPreset(u"always_hour"_qs); },
         {{"appointment_duration_preset", "always_hour"}}},
        {"slot length", [&] { return w.updateSlotLength(20); }, {{"appointment_slot_length", 20}}},
        {"scheduling mode",
         [&] { return w.updateSchedulingMode(SchedulingMode::roster); },
         {{"scheduling_mode", "roster"}}},
        {"room management", [&] { return w.updateRoomManagementEnabled(true); }, {{"room_management_enabled", true}}},
        {"weekends", [&] { return w.updateShowWeekends(true); }, {{"show_weekends", true}}},
        {"scan engine", [&] { return w.updateScanEngine(PrescriptionScanEngine::ocr); }, {{"scan_engine", "ocr"}}},
        {"letter stationery",
         [&] { return w.updateUsesOwnLetterStationery(true); },
         {{"uses_own_letter_stationery", true}}},
        {"online booking",
         [&] { return w.updateOnlineBookingSettings(true, true); },
         {{"online_booking_enabled", true}, {"online_booking_auto_confirm", true}}},
        // The fee's three columns go only where they differ from the record: the mode is off already.
        {"no-show fee switched off",
         [&] { return w.updateNoShowFee(2500, std::nullopt, 15); },
         {{"no_show_fee_cents", 2500}, {"no_show_fee_percent", 15}}},
        {"no-show fee in percent",
         [&] { return w.updateNoShowFee(std::nullopt, u"percent"_qs, 20); },
         {{"no_show_fee_mode", "percent"}, {"no_show_fee_cents", nullptr}, {"no_show_fee_percent", 20}}},
        {"home visit fee", [&] { return w.updateHomeVisitFeeCents(1250); }, {{"home_visit_fee_cents", 1250}}},
        {"home visit fee removed",
         [&] { return w.updateHomeVisitFeeCents(std::nullopt); },
         {{"home_visit_fee_cents", nullptr}}},
        {"home visits", [&] { return w.updateHomeVisitsEnabled(true); }, {{"home_visits_enabled", true}}},
        {"salutation", [&] { return w.updatePatientSalutation(u"ask"_qs); }, {{"patient_salutation", "ask"}}},
        {"start mode", [&] { return w.updateStartMode(u"demo"_qs); }, {{"start_mode", "demo"}}},
        {"onboarding reset", [&] { return w.resetOnboarding(); }, {{"onboarding_completed_at", nullptr}}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        d.requests.clear();
        Json returned;
        // Keeps the backend's own answer to the update, the yardstick for the local record below.
        // The lambda refers to a variable of this loop pass, so it is taken off again before the
        // pass ends.
        d.client->setReplyInterceptor([&returned](const HttpRequest& r, HttpResponse& response) {
            if (r.method == "PATCH") returned = Json::parse(response.body.toStdString());
        });
        await(c.write());
        d.client->setReplyInterceptor({});
        // Stops the test when the count is wrong, because the next lines index the first element.
        // It also shows that the operation needs no extra read of the row.
        ASSERT_EQ(d.requests.size(), 1u);
        EXPECT_EQ(d.requests[0].method, "PATCH");
        EXPECT_EQ(d.requests[0].path, u"/rest/v1/office"_qs);
        EXPECT_TRUE(d.requests[0].query.contains(u"id=eq."_qs + QString::number(d.practice.officeId)));
        // Compares the whole body, so a column sent in addition fails as well as one left out.
        EXPECT_EQ(d.requests[0].body, c.columns);
        // No realtime channel runs: the local record is the returned row.
        ASSERT_TRUE(returned.is_array() && returned.size() == 1);
        const auto local = d.localRecord();
        ASSERT_TRUE(local);
        // Both sides go through plain(), so a column that is cipher text on one side and readable
        // on the other still compares by its value.
        EXPECT_EQ(plain(*local), plain(Office::fromJson(returned[0])));
        // A separate look at the database: the answer and the cache could agree with each other
        // while the row holds something else.
        const Json stored = readRow("office", d.practice.officeId);
        for (const auto& [column, value] : c.columns.items()) EXPECT_EQ(stored[column], value) << column;
    }

    // The onboarding's completion is the time of the write, in UTC.
    d.requests.clear();
    // Decided for another practice than the current one: refused, nothing sent.
    EXPECT_THROW(await(w.markOnboardingCompleted(d.practice.officeId + 1000)), OfficeNoLongerCurrent);
    // The check of the practice id comes before the request, so a refused completion leaves the
    // row untouched.
    EXPECT_TRUE(d.requests.empty());
    await(w.markOnboardingCompleted(d.practice.officeId));
    ASSERT_EQ(d.writes().size(), 1u);
    const Json completed = d.writes()[0].body;
    ASSERT_EQ(completed.size(), 1u);
    // The closing Z is the ISO 8601 mark for UTC; a local time would end in an offset or in
    // nothing.
    EXPECT_TRUE(QString::fromStdString(completed["onboarding_completed_at"].get<std::string>()).endsWith(u'Z'));
    EXPECT_TRUE(d.localRecord()->onboardingCompletedAt.has_value());

    // A start mode other than "demo" or "own" is not even looked at.
    d.requests.clear();
    // The comparison is case-sensitive: "Demo" is not "demo". A null text is ignored in the same
    // way.
    await(w.updateStartMode(u"Demo"_qs));
    await(w.updateStartMode(QString()));
    EXPECT_TRUE(d.requests.empty());

    // The two counters: nothing below 1; true once stored.
    EXPECT_FALSE(await(w.updateInvoiceNumberNext(0)));
    EXPECT_TRUE(d.requests.empty());
    // 1 is the lowest number accepted, right next to the refused 0 above.
    EXPECT_TRUE(await(w.updateInvoiceNumberNext(1)));
    ASSERT_EQ(d.writes().size(), 1u);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the comma inside them.
    EXPECT_EQ(d.writes()[0].body, (Json{{"invoice_number_next", 1}}));
    d.requests.clear();
    EXPECT_TRUE(await(w.updateAutoReminderSettings({.dunningAfterReminderDays = 10,
                                                    .dunningFeeCents = 500,
                                                    .paymentReminderAfterDays = 14,
                                                    .autoSendDunning = true})));
    ASSERT_EQ(d.writes().size(), 1u);
    // The two optional values not given, the automatic payment reminders and the days until an
    // invoice's dunning, do not appear in the body, not even as null.
    EXPECT_EQ(d.writes()[0].body, (Json{{"payment_reminder_after_days", 14},
                                        {"dunning_after_reminder_days", 10},
                                        {"dunning_fee_cents", 500},
                                        {"auto_send_dunning", true}}));
}

// Covers the three things a practice data update can do with a column: send it readable, send it
// enciphered, or derive it from another value, as the federal state is derived from the postal
// code.
TEST(OfficeSettingsWriterItest, PracticeDataLeaveEncipheredAndAPostalCodeSetsTheFederalState) {
    WriterDevice d(u"Praxis Adresse"_qs);
    await(d.writer.updatePracticeData({.name = u"Praxis am Dom"_qs, .zip = u"80331"_qs, .city = u"München"_qs}));
    ASSERT_EQ(d.writes().size(), 1u);
    const Json body = d.writes()[0].body;
    std::vector<std::string> keys;
    for (const auto& [k, v] : body.items()) keys.push_back(k);
    // Three values given make four columns: the postal code brings the federal state along,
    // directly behind it. Street, phone number and the other values not given are absent.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "zip", "federal_state", "city"}));
    EXPECT_EQ(body["name"], "Praxis am Dom");
    EXPECT_EQ(body["federal_state"], "BY");
    for (const char* column : {"zip", "city"}) {
        const QString cipher = QString::fromStdString(body[column].get<std::string>());
        EXPECT_TRUE(FieldCrypto::isEncrypted(cipher)) << column;
    }
    // Deciphering gives the postal code back, so the column holds the value itself and not merely
    // something that looks like cipher text.
    EXPECT_EQ(FieldCrypto::instance().decrypt(QString::fromStdString(body["zip"].get<std::string>())), u"80331"_qs);
    // The cache's record is readable again although the city travelled enciphered.
    EXPECT_EQ(d.localRecord()->city, u"München"_qs);

    // A postal code of no federal state clears the column; nothing given writes nothing.
    d.requests.clear();
    await(d.writer.updatePracticeData({.zip = u"00000"_qs}));
    ASSERT_EQ(d.writes().size(), 1u);
    EXPECT_TRUE(d.writes()[0].body["federal_state"].is_null());
    // The row held "BY" from the first write, so a null here means that the old state was really
    // cleared and does not linger beside a postal code it no longer fits.
    EXPECT_TRUE(readRow("office", d.practice.officeId)["federal_state"].is_null());
    d.requests.clear();
    await(d.writer.updatePracticeData({}));
    EXPECT_TRUE(d.requests.empty());
}

// Separates two ways of storing nothing: here the practice record exists locally, so the write
// does go out, and it is the backend that finds no row.
TEST(OfficeSettingsWriterItest, AWriteThatReachesNoRowFailsForItsCaller) {
    WriterDevice d(u"Praxis Ohne Zeile"_qs);
    // A practice id that no row at the backend carries, with its record in the cache.
    FixedOffice gone;
    gone.id = d.practice.officeId + 100000;
    Office record = *d.localRecord();
    record.id = gone.id;
    // The opposite of the value written below, so that the write is a real change and an unwanted
    // local update would be visible.
    record.showWeekends = false;
    await(d.local.db->officeDao().replaceOffice(record));
    // A second writer over the same client and cache; it differs in the current practice it is
    // told.
    OfficeSettingsWriter writer(d.sync.entities, d.local.db->officeDao(), gone);

    EXPECT_THROW(await(writer.updateShowWeekends(true)), OfficeRowNotUpdated);
    // The local record changes from the returned row, so without a row it keeps its old value.
    EXPECT_EQ(await(d.local.db->officeDao().getOfficeById(gone.id))->showWeekends, false);
    // The counters turn the same outcome into an answer of false instead of an exception.
    EXPECT_FALSE(await(writer.updateInvoiceNumberNext(7)));
    EXPECT_FALSE(await(writer.updateAutoReminderSettings({.paymentReminderAfterDays = 3})));
    MessagingSwitch::set(true);
    EXPECT_THROW(await(writer.setMessagingEnabled(false)), OfficeRowNotUpdated);
    // The switch was set to true beforehand. It follows the backend's acceptance, so a refused
    // write must not turn messaging off on this device.
    EXPECT_TRUE(MessagingSwitch::enabled());
}

// Sets values directly in the database, reads them through the getters, then writes through the
// setters and looks at the row again.
TEST(OfficeSettingsWriterItest, TheBackendOnlyValuesReadAndWriteTheRowItself) {
    WriterDevice d(u"Praxis Nachrichten"_qs);
    OfficeSettingsWriter& w = d.writer;
    // Each value set here is the opposite of its fallback or a different number (7 instead of 3
    // days, 21 instead of 14), so a getter that merely answered its defaults would fail.
    StandIn::instance().psql(
        u"UPDATE public.office SET messaging_enabled = false, birthday_greeting_enabled = false, "
        u"auto_send_dunning_mails = true, auto_send_recall_mails = true, "
        u"open_appointments_reminder_enabled = true, review_request_enabled = true, "
        u"review_request_after_days = 7, recall_after_days = 21 WHERE id = %1"_qs.arg(d.practice.officeId));
    // Starts from true so that the false read from the row is seen arriving in the switch.
    MessagingSwitch::set(true);
    EXPECT_FALSE(await(w.getMessagingEnabled()));
    EXPECT_FALSE(MessagingSwitch::enabled());
    // The set names the mails switched off, by key and not by column: "birthday_greeting" stands
    // for `birthday_greeting_enabled`.
    EXPECT_EQ(await(w.getAlwaysOnMailSettings()).disabled, (std::set<QString>{u"birthday_greeting"_qs}));
    // Here the set names the mails that go out without approval; "dunning" stands for
    // `auto_send_dunning_mails`.
    EXPECT_EQ(await(w.getAutoSendMailSettings()).autoSend, (std::set<QString>{u"dunning"_qs, u"recall"_qs}));
    EXPECT_TRUE(await(w.getOpenAppointmentsReminderEnabled()));
    // The 21 days are reported although the recall is off: a day count does not depend on its
    // flag.
    EXPECT_EQ(
        await(w.getPatientMailAutomationSettings()),
        (PatientMailAutomationSettings{
            .reviewRequestEnabled = true, .reviewRequestAfterDays = 7, .recallEnabled = false, .recallAfterDays = 21}));
    // The key sets are read in one request each, their columns in table order; nothing comes into the cache.
    const auto read = std::find_if(d.requests.begin(), d.requests.end(), [](const Request& r) {
        return r.query.contains(u"select=appointment_reminder_enabled"_qs);
    });
    ASSERT_NE(read, d.requests.end());
    EXPECT_TRUE(read->query.contains(
        u"select=appointment_reminder_enabled,birthday_greeting_enabled,wrong_amount_notice_enabled"_qs));

    // Each setter: its columns in one request; the switch is kept once the backend took it.
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>()> write;
        Json columns;
    };
    // The patient mails show that this setting is written as a whole. The two review values not
    // given take the struct's defaults, so the row's true and 7 days become false and 3. A caller
    // that changes one value has to pass on the others it wants to keep.
    const Case cases[] = {
        {"messaging", [&] { return w.setMessagingEnabled(true); }, {{"messaging_enabled", true}}},
        {"always-on",
         [&] { return w.setAlwaysOnMail(u"wrong_amount_notice"_qs, false); },
         {{"wrong_amount_notice_enabled", false}}},
        {"auto-send",
         [&] { return w.setAutoSendMail(u"review_request"_qs, true); },
         {{"auto_send_review_request_mails", true}}},
        {"open appointments",
         [&] { return w.setOpenAppointmentsReminderEnabled(false); },
         {{"open_appointments_reminder_enabled", false}}},
        {"patient mails",
         [&] { return w.setPatientMailAutomationSettings({.recallEnabled = true, .recallAfterDays = 30}); },
         {{"review_request_enabled", false},
          {"review_request_after_days", 3},
          {"recall_enabled", true},
          {"recall_after_days", 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.requests.clear();
        await(c.write());
        ASSERT_EQ(d.requests.size(), 1u);
        EXPECT_EQ(d.requests[0].body, c.columns);
        const Json stored = readRow("office", d.practice.officeId);
        for (const auto& [column, value] : c.columns.items()) EXPECT_EQ(stored[column], value) << column;
    }
    // The read above had left the switch at false; the first case turned it on again.
    EXPECT_TRUE(MessagingSwitch::enabled());

    // Unknown keys write nothing.
    d.requests.clear();
    await(w.setAlwaysOnMail(u"newsletter"_qs, false));
    await(w.setAutoSendMail(u"newsletter"_qs, true));
    EXPECT_TRUE(d.requests.empty());
}

TEST(OfficeSettingsWriterItest, EachBackendOnlyValueFallsBackOnItsOwnAndAFailedReadFails) {
    WriterDevice d(u"Praxis Rohwerte"_qs);
    OfficeSettingsWriter& w = d.writer;
    // Values the backend's own columns cannot hold: answers bent on their way back.
    Json bent;
    // Refers to `bent`, so assigning a new value to it changes the next answer without setting a
    // new interceptor.
    d.client->setReplyInterceptor([&bent](const HttpRequest& r, HttpResponse& response) {
        // Updates and other tables pass unchanged, and so does every answer as long as `bent` is
        // null.
        if (r.method != "GET" || !r.path.endsWith(u"/office") || bent.is_null()) return;
        Json answer = Json::parse(response.body.toStdString());
        auto bend = [&bent](Json& row) {
            // Replaces a value only where the answer already has that column, so the row never
            // gains one that was not selected.
            for (const auto& [k, v] : bent.items())
                if (row.is_object() && row.contains(k)) row[k] = v;
        };
        // An answer can be a list of rows or a single row; both forms are handled.
        if (answer.is_array())
            for (Json& row : answer) bend(row);
        else
            bend(answer);
        response.body = QByteArray::fromStdString(answer.dump());
    });
    // A text "false" is not the boolean false, so messaging counts as on. The switch starts at
    // false to show that this answer is stored too.
    bent = {{"messaging_enabled", "false"}};
    MessagingSwitch::set(false);
    EXPECT_TRUE(await(w.getMessagingEnabled()));
    EXPECT_TRUE(MessagingSwitch::enabled());
    bent = {{"messaging_enabled", nullptr}};
    EXPECT_TRUE(await(w.getMessagingEnabled()));
    bent = {{"appointment_reminder_enabled", nullptr},
            {"birthday_greeting_enabled", 0},
            {"wrong_amount_notice_enabled", false}};
    // Null and 0 leave their mails on; the boolean false is the one value that switches a mail
    // off.
    EXPECT_EQ(await(w.getAlwaysOnMailSettings()).disabled, (std::set<QString>{u"wrong_amount_notice"_qs}));
    bent = {{"auto_send_payment_reminder_mails", "true"},
            {"auto_send_dunning_mails", nullptr},
            {"auto_send_recall_mails", true}};
    // The opposite rule: the text "true" and null do not permit sending without approval, the
    // boolean true does.
    EXPECT_EQ(await(w.getAutoSendMailSettings()).autoSend, (std::set<QString>{u"recall"_qs}));
    bent = {{"open_appointments_reminder_enabled", 1}};
    EXPECT_FALSE(await(w.getOpenAppointmentsReminderEnabled()));
    bent = {{"review_request_enabled", "yes"},
            {"review_request_after_days", 7.0},
            {"recall_enabled", true},
            {"recall_after_days", "vierzehn"}};
    // Each value is judged alone: "yes" is no boolean and gives false, 7.0 is a number and gives
    // 7, and the text "vierzehn" is not interpreted but replaced by the default of 14.
    EXPECT_EQ(
        await(w.getPatientMailAutomationSettings()),
        (PatientMailAutomationSettings{
            .reviewRequestEnabled = false, .reviewRequestAfterDays = 7, .recallEnabled = true, .recallAfterDays = 14}));
    bent = {{"review_request_after_days", nullptr}, {"recall_after_days", 30}};
    EXPECT_EQ(await(w.getPatientMailAutomationSettings()).reviewRequestAfterDays, 3);

    // A read that fails reaches the caller; the switch keeps its value.
    d.client->setReplyInterceptor({});
    d.client->setSendInterceptor([](const HttpRequest&) -> QCoro::Task<void> {
        // Thrown inside a coroutine, so the failure travels through the awaited task like that of
        // a real request. The statement after it is never reached but makes the lambda a
        // coroutine.
        throw BackendException::network(u"offline"_qs);
        co_return;
    });
    // The default for messaging is true, so a switch that stays false shows that a failed read
    // does not store the default.
    MessagingSwitch::set(false);
    EXPECT_THROW(await(w.getMessagingEnabled()), BackendException);
    EXPECT_FALSE(MessagingSwitch::enabled());
    EXPECT_THROW(await(w.getPatientMailAutomationSettings()), BackendException);
    EXPECT_THROW(await(w.getAlwaysOnMailSettings()), BackendException);
    MessagingSwitch::set(true);

    // Without a practice record every default, and no request.
    DatabaseFixture empty;
    // Together with the empty cache this gives a writer that finds no practice record.
    FixedOffice none;
    int sent = 0;
    // Counts requests and lets them through, so a stray one would show in the total checked at the
    // end.
    d.client->setSendInterceptor([&sent](const HttpRequest&) -> QCoro::Task<void> {
        ++sent;
        co_return;
    });
    OfficeSettingsWriter nothing(d.sync.entities, empty.db->officeDao(), none);
    EXPECT_TRUE(await(nothing.getMessagingEnabled()));
    EXPECT_TRUE(await(nothing.getAlwaysOnMailSettings()).disabled.empty());
    EXPECT_TRUE(await(nothing.getAutoSendMailSettings()).autoSend.empty());
    EXPECT_FALSE(await(nothing.getOpenAppointmentsReminderEnabled()));
    EXPECT_EQ(await(nothing.getPatientMailAutomationSettings()), PatientMailAutomationSettings{});
    await(nothing.setMessagingEnabled(false));
    await(nothing.updateShowWeekends(true));
    EXPECT_FALSE(await(nothing.updateInvoiceNumberNext(5)));
    EXPECT_EQ(sent, 0);
    // The attempt to switch messaging off had no record to write to, so the switch keeps the true
    // set before.
    EXPECT_TRUE(MessagingSwitch::enabled());
}

// Shows that the profiles to set back are picked from the cache: the backend is changed behind it,
// and the outcome tells which of the two was consulted.
TEST(OfficeSettingsWriterItest, TheActivePrescriptionConfirmationIsAskedAgainByEveryProfile) {
    WriterDevice d(u"Praxis Rückfrage"_qs);
    const QString second = addPracticeUser(d.practice.officeId, u"receptionist"_qs);
    const QString third = addPracticeUser(d.practice.officeId, u"therapist"_qs);
    // Sets the value to false for the third user and to true for the practice's other profiles.
    StandIn::instance().psql(
        u"UPDATE public.user_profile SET confirm_active_prescription = (p.email <> '%1') "
        u"FROM public.user_profile p WHERE p.id = user_profile.id AND p.office_id = %2"_qs.arg(third)
            .arg(d.practice.officeId));
    await(d.sync.entities.loadTable(u"user_profile"_qs));
    // Now the backend holds false for all of them, while the cache still believes the second user
    // is being asked.
    StandIn::instance().psql(
        u"UPDATE public.user_profile SET confirm_active_prescription = false WHERE office_id = %1"_qs.arg(
            d.practice.officeId));
    // The cache knows one profile that says no more (the third); the backend now says so for all.
    d.requests.clear();
    await(d.writer.resetActivePrescriptionConfirmation());
    ASSERT_EQ(d.writes().size(), 1u);
    EXPECT_EQ(d.writes()[0].path, u"/rest/v1/user_profile"_qs);
    EXPECT_EQ(d.writes()[0].body, (Json{{"confirm_active_prescription", true}}));
    const QString counts = StandIn::instance().psql(
        u"SELECT string_agg(email || '=' || confirm_active_prescription::text, ',' ORDER BY email) FROM "
        u"public.user_profile WHERE office_id = %1 AND email IN ('%2', '%3')"_qs.arg(d.practice.officeId)
            .arg(third, second));
    EXPECT_TRUE(counts.contains(third + u"=true"_qs)) << counts.toStdString();
    // The cache had this profile as still asking, so the request did not include it and the
    // backend's false remains.
    EXPECT_TRUE(counts.contains(second + u"=false"_qs)) << counts.toStdString();
}

// Two desks each change one value of a setting that writes several columns, both from what their
// caches hold, the second before its cache has the first's change: both values stay, and both caches
// end with the backend's row.
TEST(OfficeSettingsWriterItest, TwoDesksChangingDifferentValuesOfOneSettingKeepBoth) {
    using Settings = OfficeSettingsWriter::AutoReminderSettings;
    // Builds the full settings from the record a desk has on screen, as a form would, with 0 for a
    // number the record does not hold.
    auto reminders = [](const Office& o) {
        return Settings{.dunningAfterReminderDays = o.dunningAfterReminderDays.value_or(0),
                        .dunningFeeCents = o.dunningFeeCents.value_or(0),
                        .paymentReminderAfterDays = o.paymentReminderAfterDays.value_or(0),
                        .autoSendPaymentReminders = o.autoSendPaymentReminders,
                        .invoiceDunningAfterDays = o.invoiceDunningAfterDays,
                        .autoSendDunning = o.autoSendDunning};
    };
    using Write = std::function<QCoro::Task<void>(OfficeSettingsWriter&, const Office& shown)>;
    struct Case {
        const char* name;
        Write first, second;
        Json expected;
    };
    // The closures live in this table until the test ends, which the coroutine lambdas among them
    // need: their captures must still exist when they resume.
    const Case cases[] = {
        {"reminders",
         [&](OfficeSettingsWriter& w, const Office& o) -> QCoro::Task<void> {
             Settings s = reminders(o);
             s.dunningFeeCents = 700;
             co_await w.updateAutoReminderSettings(s);
         },
         [&](OfficeSettingsWriter& w, const Office& o) -> QCoro::Task<void> {
             // This desk still holds the old fee of 500 and passes it on next to its 21 days. That
             // stale 500 must not overwrite the 700 the first desk has just stored.
             Settings s = reminders(o);
             s.paymentReminderAfterDays = 21;
             co_await w.updateAutoReminderSettings(s);
         },
         {{"dunning_fee_cents", 700}, {"payment_reminder_after_days", 21}}},
        {"no-show fee",
         [](OfficeSettingsWriter& w, const Office& o) {
             return w.updateNoShowFee(2500, o.noShowFeeMode, o.noShowFeePercent);
         },
         [](OfficeSettingsWriter& w, const Office& o) {
             // The cents passed here are the 1000 from before the first desk's change; 2500 has to
             // survive.
             return w.updateNoShowFee(o.noShowFeeCents, u"percent"_qs, o.noShowFeePercent);
         },
         {{"no_show_fee_cents", 2500}, {"no_show_fee_mode", "percent"}}},
        // The set-up wizard's practice step: its untouched fields are empty texts over columns that hold
        // nothing.
        {"practice data",
         [](OfficeSettingsWriter& w, const Office& o) {
             return w.updatePracticeData({.name = o.name, .phoneNumber = u"0761 4711"_qs, .email = QString(), .website = QString()});
         },
         [](OfficeSettingsWriter& w, const Office& o) {
             // The empty phone number must not erase the one the first desk stored: for this
             // desk's record the column held nothing, so an empty text is no change.
             return w.updatePracticeData({.name = o.name, .phoneNumber = QString(), .email = u"info@praxis.de"_qs, .website = QString()});
         },
         {{"phone_number", "0761 4711"}, {"email", "info@praxis.de"}}},
    };
    const Practice practice = createPractice(u"Praxis Zwei Einstellungen"_qs);
    // Stored before a device loads the row, so both desks start from the same known numbers. The
    // three cases touch different columns and can share the practice.
    StandIn::instance().psql(
        u"UPDATE public.office SET payment_reminder_after_days = 14, dunning_after_reminder_days = 7, "
        u"dunning_fee_cents = 500, no_show_fee_mode = 'fixed', no_show_fee_cents = 1000, no_show_fee_percent = 10 "
        u"WHERE id = %1"_qs.arg(practice.officeId));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterDevice front(practice);
        WriterDevice back(practice);
        // Both records are taken before the first write; otherwise the second desk would not be
        // working from an outdated view.
        const Office frontShows = *front.localRecord(), backShows = *back.localRecord();
        await(c.first(front.writer, frontShows));
        await(c.second(back.writer, backShows));
        const Json row = readRow("office", practice.officeId);
        // Deciphered first, since the expected values are readable text.
        const Json shown = DecryptedRow(u"office", row).json();
        for (const auto& [column, value] : c.expected.items()) EXPECT_EQ(shown[column], value) << column;
        // The front desk's cache holds the row as its own write returned it, from before the other
        // desk's change, so it has to load again. The back desk wrote last, and the row returned
        // to it already contains both changes.
        await(front.sync.office.initialLoadFromRemote());
        const Json stored = plain(Office::fromJson(row));
        EXPECT_EQ(plain(*front.localRecord()), stored);
        EXPECT_EQ(plain(*back.localRecord()), stored);
    }
}

}  // namespace
}  // namespace halvex
