// The letter detail against the stand-in over a real encrypted cache: the patient's address decides the
// pill and banner as the record arrives, the invoice or birthday letter is the printed document, and
// marking the letter as sent writes status and UTC time, asked first unless it was printed here.
#include "ui/office/screens/communication/letterdetail/briefversand_detail_view_model.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// The provider "letter" is what sets this row apart from an e-mail, so the recipient's address
// stays empty. Without a patient the column is left out of the insert altogether.
qint64 addLetter(qint64 officeId, std::optional<qint64> patientId, const char* templateId, Json metadata) {
    Json row{{"office_id", officeId},      {"template_identifier", templateId}, {"recipient_email", ""},
             {"subject", "Ihre Rechnung"}, {"status", "pending"},               {"provider", "letter"},
             {"metadata", metadata}};
    if (patientId) row["patient_id"] = *patientId;
    return await(serviceClient()->from(u"sent_email"_qs).insert(row).select().single().rows())["id"].get<qint64>();
}

// The device together with recording replacements for building, printing and asking. Their
// callbacks capture this object, so it must outlive every view model that open() returns.
struct LetterDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    QObject screen;
    std::vector<QString> built;    // "invoice 42", "birthday 7"
    std::vector<QString> printed;  // file names
    // Used up from the front, one for each question. A test must supply as many as it expects to
    // be asked, since the callback takes the first without checking for an empty list.
    std::vector<bool> answers;     // of the "Noch nicht gedruckt" question
    int asked = 0;

    explicit LetterDevice(const QString& email) : client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<SentEmail>()));
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<Patient>()));
    }
    ~LetterDevice() { spinFor(200); }

    // Returns a copy of the cached letter. An unknown id is recorded as a failure and yields an
    // empty letter, so the test goes on and reports it instead of crashing.
    SentEmail mail(qint64 id) {
        for (const SentEmail& m : await(sync.entities.getAll<SentEmail>()))
            if (m.id == id) return m;
        ADD_FAILURE() << "no letter " << id;
        return {};
    }
    std::unique_ptr<BriefversandDetailViewModel> open(qint64 id) {
        // A tiny but real PDF: the print routine's own check passes it.
        const auto pdf = [](QString name) { return InvoicePdfDocument{.bytes = "%PDF-1.4\n%%EOF\n", .pdfFilename = std::move(name)}; };
        BriefversandDetailViewModel::Dependencies deps{
            .observePatient = [this](qint64 patientId) {
                // Searches the full list again whenever it changes, so an edited address reaches
                // an open screen. A patient who is not in the list gives an empty optional, not
                // silence.
                return sync.entities.observe<Patient>().map([patientId](const std::vector<Patient>& all) {
                    for (const Patient& p : all)
                        if (p.id == patientId) return std::optional<PatientWithDetails>(PatientWithDetails{.patient = p});
                    return std::optional<PatientWithDetails>();
                });
            },
            .invoiceLetter = [this, pdf](qint64 invoiceId) -> QCoro::Task<std::optional<InvoicePdfDocument>> {
                // Noted when the document is requested, so tests can tell which kind of letter was
                // chosen and for which id.
                built.push_back(u"invoice "_qs + QString::number(invoiceId));
                co_return pdf(QString::number(invoiceId) + u".pdf"_qs);
            },
            .birthdayLetter = [this, pdf](qint64 patientId) -> QCoro::Task<std::optional<InvoicePdfDocument>> {
                built.push_back(u"birthday "_qs + QString::number(patientId));
                co_return pdf(u"geburtstagsgruss_"_qs + QString::number(patientId) + u".pdf"_qs);
            },
            .print = [this](QByteArray bytes, QString name) -> QCoro::Task<bool> {
                printed.push_back(name);
                // The result depends on the bytes handed over, so printing succeeds here just for
                // something that starts like a PDF.
                co_return bytes.startsWith("%PDF-");
            },
            .updateFields = [this](qint64 mailId, Json fields) { return sync.entities.updateFields<SentEmail>(mailId, std::move(fields)); },
            .alert = [this](DialogAlertArgs args) -> QCoro::Task<std::optional<bool>> {
                ++asked;
                EXPECT_EQ(args.title, u"Noch nicht gedruckt");
                EXPECT_EQ(args.confirmLabel, u"Trotzdem markieren");
                const bool answer = answers.front();
                answers.erase(answers.begin());
                co_return answer;
            },
            .toast = &toasts};
        // The view model receives the letter as cached at this moment. To see a row that was
        // changed afterwards, a test opens it again.
        auto vm = std::make_unique<BriefversandDetailViewModel>(
            BriefversandDetailRouteArgs{.email = mail(id), .patientName = u"Jonas Weiß"_qs}, std::move(deps));
        vm->attachContext(&screen);
        return vm;
    }
    QString lastToast() const { return toasts.shown.empty() ? QString() : toasts.shown.back().kind + u": "_qs + toasts.shown.back().message; }
};

qint64 addPatient(LetterDevice& d, qint64 officeId, const QString& city) {
    // Saved through the device's own sync, so the patient is known to the cache as well as to the
    // backend, and the returned id can be used in a letter's row.
    const auto stored = await(d.sync.entities.add(Patient{.firstName = u"Jonas"_qs,
                                                          .lastName = u"Weiß"_qs,
                                                          .street = u"Lindenweg"_qs,
                                                          .zip = u"89073"_qs,
                                                          .city = city,
                                                          .officeId = officeId}));
    EXPECT_TRUE(stored.has_value());
    return stored ? stored->id.value_or(0) : 0;
}

TEST(BriefversandDetailItest, TheAddressDecidesPillAndBannerAndTheDocumentFollowsTheLetter) {
    const Practice practice = createPractice(u"Praxis Briefe"_qs);
    LetterDevice d(practice.adminEmail);
    // A city made of two blanks must count as missing, just like an empty one.
    const qint64 noCity = addPatient(d, practice.officeId, u"  "_qs);
    const qint64 complete = addPatient(d, practice.officeId, u"Ulm"_qs);
    // The invoice id is a text here and a number in the next test; both forms have to lead to the
    // document.
    const qint64 invoice = addLetter(practice.officeId, noCity, "birthday", Json{{"invoice_id", "42"}});
    const qint64 birthday = addLetter(practice.officeId, complete, "birthday", Json::object());
    const qint64 orphan = addLetter(practice.officeId, std::nullopt, "birthday", Json::object());
    // The letters were inserted past the device after its first load. Without this second load,
    // open() would not find them in the cache.
    await(d.sync.entities.initialLoadFromRemote<SentEmail>());

    auto a = d.open(invoice);
    // A name ending in ß takes a bare apostrophe, without an added s.
    EXPECT_EQ(a->headerTitle(), u"Jonas Weiß' Brief");
    // Patient and preview arrive independently, so both are awaited before pill, banner and
    // document are checked.
    ASSERT_TRUE(spinUntil([&] { return a->patientLoaded() && !a->previewLoading(); }));
    EXPECT_EQ(a->pillLabel(), u"Fehlende Adresse");
    EXPECT_TRUE(a->showsBanner());
    EXPECT_EQ(a->pillColor(), QColor::fromRgba(0xFFC34A36));
    // An invoice letter even with the birthday template.
    EXPECT_EQ(d.built, (std::vector<QString>{u"invoice 42"_qs}));

    auto b = d.open(birthday);
    ASSERT_TRUE(spinUntil([&] { return b->patientLoaded() && !b->previewLoading(); }));
    EXPECT_EQ(b->pillLabel(), u"Offen");
    EXPECT_FALSE(b->showsBanner());
    EXPECT_EQ(d.built.back(), u"birthday "_qs + QString::number(complete));

    // The address arrives with the record: completing it takes the banner away.
    await(d.sync.entities.updateFields<Patient>(noCity, Json{{"city", "Ulm"}}));
    EXPECT_TRUE(spinUntil([&] { return !a->showsBanner(); }));

    auto c = d.open(orphan);
    // With neither an invoice nor a patient there is nothing to build, so printing fails before
    // the print callback is reached. An unknown patient is also not reported as one with a missing
    // address.
    EXPECT_FALSE(await(c->print()));
    EXPECT_TRUE(d.printed.empty());
    EXPECT_FALSE(c->patientLoaded());
    EXPECT_FALSE(c->missingAddress());
}

TEST(BriefversandDetailItest, MarkingAsSentAsksUnlessPrintedHereAndWritesStatusAndUtcTime) {
    // The clock stands still for the whole test, so the written time can be compared to the
    // second.
    ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2026, 3, 10), QTime(14, 5, 6)));
    const Practice practice = createPractice(u"Praxis Versand"_qs);
    LetterDevice d(practice.adminEmail);
    const qint64 patient = addPatient(d, practice.officeId, u"Ulm"_qs);
    const qint64 first = addLetter(practice.officeId, patient, "invoice", Json{{"invoice_id", 42}});
    const qint64 second = addLetter(practice.officeId, patient, "invoice", Json{{"invoice_id", 43}});
    await(d.sync.entities.initialLoadFromRemote<SentEmail>());
    const auto row = [](qint64 id) {
        // The coalesce is needed because joining a null time would make the entire result null; an
        // unsent letter reads "pending|-". Converting to UTC keeps the text independent of the
        // session's time zone.
        return sql(u"SELECT status || '|' || coalesce(to_char(sent_at AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'), '-') "
                   "FROM public.sent_email WHERE id = %1"_qs.arg(id));
    };

    auto vm = d.open(first);
    // The first question is declined and must leave the row untouched; the second is confirmed and
    // writes status and time.
    d.answers = {false, true};
    EXPECT_FALSE(await(vm->markAsSent()));
    EXPECT_EQ(row(first), u"pending|-");
    EXPECT_TRUE(await(vm->markAsSent()));
    EXPECT_EQ(d.asked, 2);
    EXPECT_EQ(row(first), u"sent|2026-03-10 14:05:06");
    EXPECT_EQ(d.lastToast(), u"info: Als verschickt markiert.");

    // Printed from this screen: no question.
    auto printedHere = d.open(second);
    // No answers are left at this point. Printing sets the flag that skips the question, and the
    // counter below stays at 2.
    EXPECT_TRUE(await(printedHere->print()));
    EXPECT_EQ(d.printed.back(), u"43.pdf");
    EXPECT_TRUE(printedHere->state().printed);
    EXPECT_TRUE(await(printedHere->markAsSent()));
    EXPECT_EQ(d.asked, 2);
    EXPECT_EQ(row(second), u"sent|2026-03-10 14:05:06");

    // The cached row is sent now: the pill says so and there is nothing more to mark.
    auto reopened = d.open(second);
    // Opened from the updated cached row, which shows that marking the letter also reached the
    // device and not just the backend.
    EXPECT_FALSE(reopened->isOpen());
    EXPECT_EQ(reopened->pillLabel(), u"Verschickt");

    // A write the backend refuses keeps the letter open.
    sql(u"DELETE FROM public.sent_email WHERE id = %1"_qs.arg(first));
    auto gone = d.open(first);
    d.answers = {true};
    EXPECT_FALSE(await(gone->markAsSent()));
    EXPECT_EQ(d.lastToast(), u"error: Brief konnte nicht als verschickt markiert werden.");
}

}  // namespace
}  // namespace halvex
