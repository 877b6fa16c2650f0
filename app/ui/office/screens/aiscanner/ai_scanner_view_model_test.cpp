/*
 * Checks the scanner's matching rules on small hand-made lists and its routing through a harness
 * that stands in for card reader, scan service and navigator. The matching tests call the static
 * functions directly, so they need no event loop. The routing tests replace a harness function,
 * run a flow and then read the recorded toasts, closes and opened routes. The last two end the
 * screen while a flow is suspended, so the order there matters: reach the await, remove the view
 * model, then release the answer.
 */
#include "ui/office/screens/aiscanner/ai_scanner_view_model.h"

#include "data/services/card_reader/card_reader_service.h"
#include "test_support/ai_scanner_harness.h"
#include "test_support/freed_memory.h"

namespace halvex {
namespace {

using namespace halvex::test;

// Day and month need two digits and the year four, so "5.4.1985" and "05.04.85" give none. A day
// that does not exist, such as 31.02.2020, is refused rather than moved into March.
TEST(AiScannerMatching, DatesOfTheScanData) {
    const struct {
        std::optional<QString> text;
        std::optional<QDate> date;
    } cases[] = {
        {u"05.04.1985"_qs, QDate(1985, 4, 5)},  {u" 1985-04-05 "_qs, QDate(1985, 4, 5)},
        {u"1985-04-05T00:00:00"_qs, QDate(1985, 4, 5)}, {u"5.4.1985"_qs, std::nullopt},
        {u"05.04.85"_qs, std::nullopt},          {u"31.02.2020"_qs, std::nullopt},
        {u"1985-13-01"_qs, std::nullopt},        {u""_qs, std::nullopt},
        {u"  "_qs, std::nullopt},                {std::nullopt, std::nullopt},
        {u"05/04/1985"_qs, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AiScannerViewModel::parseDate(c.text), c.date) << c.text.value_or(u"<none>"_qs).toStdString();
}

// List order carries the proof: patient 3 (no birth date) stands before patient 4 (2 January 1990)
// under the same name. A single lenient pass would return 3 for that date; 4 comes back because
// the strict pass covers the whole list first.
TEST(AiScannerMatching, StrictThenLenientAndTheFirstGivenName) {
    const QDate birth(1985, 4, 5);
    const std::vector<PatientWithDetails> list = {
        patient(1, u"Anna Maria"_qs, u"Keller"_qs, birth), patient(2, u"Anna"_qs, u"Keller"_qs, birth),
        patient(3, u"Jonas"_qs, u"Brandt"_qs, std::nullopt), patient(4, u"Jonas"_qs, u"Brandt"_qs, QDate(1990, 1, 2)),
        patient(5, u" Lea "_qs, u"WEBER"_qs, birth), patient(6, u"Karl"_qs, u"Otto"_qs, std::nullopt),
    };
    // For 1 January 1970 the strict pass finds no Jonas Brandt, since 3 has no date and 4 another
    // one; the lenient pass then accepts 3 but still not 4. "Lea Sophie" matches nobody as a whole
    // name, so its first word "Lea" finds 5.
    const struct {
        const char* label;
        std::optional<QDate> birth;
        QString first, last;
        std::optional<qint64> found;
    } cases[] = {
        {"both given names find the patient with both", birth, u"Anna Maria"_qs, u"Keller"_qs, 1},
        {"one given name finds the patient with one", birth, u"Anna"_qs, u"Keller"_qs, 2},
        {"strict beats a stored patient without birth date", QDate(1990, 1, 2), u"Jonas"_qs, u"Brandt"_qs, 4},
        {"no birth date given: the one without matches strictly", std::nullopt, u"Jonas"_qs, u"Brandt"_qs, 3},
        {"another birth date: lenient finds the one without", QDate(1970, 1, 1), u"Jonas"_qs, u"Brandt"_qs, 3},
        {"case and blanks do not matter", birth, u"lea"_qs, u" weber"_qs, 5},
        {"first word, strict, when the dates agree", birth, u"Lea Sophie"_qs, u"Weber"_qs, 5},
        {"a birth date that differs finds nobody with one", QDate(1985, 4, 6), u"Lea"_qs, u"Weber"_qs, std::nullopt},
        {"lenient for a stored patient without date", birth, u"Karl"_qs, u"Otto"_qs, 6},
        {"empty first name finds nobody", std::nullopt, u""_qs, u"Otto"_qs, std::nullopt},
        {"empty last name finds nobody", std::nullopt, u"Karl"_qs, u""_qs, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto hit = AiScannerViewModel::findPatientIn(list, c.birth, c.first, c.last);
        // The stored id is itself optional, so both branches yield the same type and "nobody
        // found" compares directly with an empty expectation.
        EXPECT_EQ(hit ? hit->patient.id : std::nullopt, c.found) << c.label;
    }
}

TEST(AiScannerMatching, CandidatesAreUnscannedNonOrphansOfTheDayNewestFirst) {
    auto orphan = prescription(2, 1, std::nullopt);
    orphan.prescription.type = u"orphan"_qs;
    // A scan URL alone marks a prescription as scanned, even with no image path.
    auto scannedUrl = prescription(3, 1, std::nullopt);
    scannedUrl.prescription.scanImageUrl = u"https://example.org/scan.jpg"_qs;
    // A path made up of blanks counts as no scan, so 4 has to stay a candidate.
    auto blankPath = prescription(4, 1, std::nullopt, day(2026, 2, 1));
    blankPath.prescription.scanImagePath = u"  "_qs;
    const std::vector<PrescriptionWithDetails> all = {
        prescription(1, 1, std::nullopt, day(2026, 1, 5)), orphan, scannedUrl, blankPath,
        prescription(5, 1, day(2026, 3, 3)), prescription(6, 1, day(2026, 3, 4)), prescription(7, 2, std::nullopt),
    };
    // Reads the id without a check; the prescriptions built here must have one.
    const auto ids = [](const std::vector<PrescriptionWithDetails>& v) {
        std::vector<qint64> out;
        for (const auto& p : v) out.push_back(*p.prescription.id);
        return out;
    };
    // For 3 March, 5 fits by its date, while 4 and 1 fit because they have none. 6 is a day late,
    // 7 belongs to patient 2, and 2 and 3 drop out as orphan and scanned.
    EXPECT_EQ(ids(AiScannerViewModel::candidatesFor(all, 1, QDate(2026, 3, 3))), (std::vector<qint64>{5, 4, 1}));
    // A dated prescription never waits for a scan without a date.
    EXPECT_EQ(ids(AiScannerViewModel::candidatesFor(all, 1, std::nullopt)), (std::vector<qint64>{4, 1}));
}

TEST(AiScannerRouting, AHealthCardOpensItsPatientOrANewOneAndAFailedReadStays) {
    InsuredPersonData card{.firstName = u"Anna"_qs, .lastName = u"Keller"_qs, .birthDate = QDate(1985, 4, 5)};
    {
        // The stored Anna Keller has no birth date while the card has one, so this match needs the
        // lenient pass.
        Harness h({patient(3, u"Anna"_qs, u"Keller"_qs, std::nullopt)});
        h.card = [card]() -> QCoro::Task<InsuredPersonData> { co_return card; };
        test::await(h.vm->handleCardRead());
        EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Patient gefunden: Anna Keller"_qs}}));
        EXPECT_EQ(h.args<PatientDetailRouteArgs>()->patientWithDetails->patient.id, 3);
        EXPECT_EQ(h.closed, 1);
    }
    {
        // With no stored patients the card must lead to a prefilled new one.
        Harness h;
        InsuredPersonData undated = card;
        undated.birthDate.reset();
        undated.street = u"Lindenweg"_qs;
        undated.insurerName = u"AOK"_qs;
        h.card = [undated]() -> QCoro::Task<InsuredPersonData> { co_return undated; };
        test::await(h.vm->handleCardRead());
        EXPECT_EQ(h.toasts.shown,
                  (std::vector<RecordedToast>{{u"info"_qs, u"Karte gelesen: "_qs + undated.fullName() + u" — bitte Daten prüfen"_qs}}));
        const Json& m = *h.args<PatientDetailRouteArgs>()->prefilledScanData;
        // Absent values come out in two ways: a missing birth date leaves its key out, whereas a
        // missing house number keeps its key with null. Code that reads the map has to handle
        // both.
        EXPECT_FALSE(m.contains("birth_date"));
        EXPECT_EQ(m["street"], "Lindenweg");
        EXPECT_TRUE(m["house_number"].is_null());
        EXPECT_EQ(m["insurance_company"], "AOK");
        EXPECT_EQ(m["insurance_type"], "gesetzlich");
        EXPECT_EQ(AiScannerViewModel::cardPrefill(card)["birth_date"], "1985-04-05");
    }
    // A card reader error shows its own user text; another exception falls back to the general
    // sentence. In both cases the screen stays open and nothing is opened.
    const struct {
        std::function<QCoro::Task<InsuredPersonData>()> read;
        QString toast;
    } failures[] = {
        {[]() -> QCoro::Task<InsuredPersonData> {
             // The co_return after the throw is never reached but makes the lambda a coroutine.
             // The exception is thereby kept in the task and appears at the await; without it, the
             // call itself would throw.
             throw CardReaderException(CardReaderError::noCard);
             co_return InsuredPersonData{};
         },
         userText(CardReaderError::noCard)},
        {[]() -> QCoro::Task<InsuredPersonData> {
             throw std::runtime_error("channel missing");
             co_return InsuredPersonData{};
         },
         u"Die Karte konnte nicht gelesen werden."_qs},
    };
    for (const auto& f : failures) {
        Harness h;
        h.card = f.read;
        test::await(h.vm->handleCardRead());
        EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, f.toast}}));
        EXPECT_EQ(h.closed, 0);
        EXPECT_TRUE(h.opened.empty());
        EXPECT_FALSE(h.vm->analysing());
    }
}

TEST(AiScannerRouting, AResultForAScreenThatIsGoneIsDropped) {
    Harness h({patient(7, u"Anna"_qs, u"Keller"_qs, std::nullopt)});
    // Holds the scan back until the test adds a value, which leaves time to dispose of the screen
    // in between.
    Stream<int> gate;
    bool answered = false;
    h.scan = [&gate, &answered](QByteArray) -> QCoro::Task<std::optional<ScanDocumentResult>> {
        co_await gate.first();
        answered = true;
        co_return result("id_or_document", Json{{"first_name", "Anna"}, {"last_name", "Keller"}});
    };
    h.vm->capture("photo");
    EXPECT_TRUE(h.vm->analysing());
    // Waits until the image has got to the scan, so that dispose falls into that await and not
    // into an earlier step.
    ASSERT_TRUE(test::spinUntil([&] { return !h.scanned.isEmpty(); }));
    h.vm->dispose();
    gate.add(1);
    // The flag is set just before the scan returns its result. The events processed next give the
    // waiting flow its chance to go on; the checks would prove little without that.
    ASSERT_TRUE(test::spinUntil([&] { return answered; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.toasts.shown.empty());
    EXPECT_EQ(h.closed, 0);
    EXPECT_TRUE(h.opened.empty());
}

// The screen closes (its view model is deleted and its memory reused) while the prescriptions are read to
// tell where a stored prescription of the scanned day stands: the lookup ends, and nothing of the deleted view
// model is touched, nothing opens and nothing is told.
TEST(AiScannerRouting, AStoredPrescriptionLookedUpWhileTheScreenClosesOpensNothing) {
    auto stored = prescription(9, 7, day(2026, 3, 3));
    stored.prescription.scanImageUrl = u"https://example.org/scan.jpg"_qs;  // no candidate: the day's own is looked up
    // Invoice 4 belongs to prescription 9 and is issued, so a flow that carried on would have a
    // page to open.
    Harness h({patient(7, u"Anna"_qs, u"Keller"_qs, std::nullopt)}, Harness::HeldPrescriptions{}, {invoice(4, 9, u"issued"_qs)});
    h.answer(result("prescription", Json{{"first_name", "Anna"}, {"last_name", "Keller"}, {"date", "03.03.2026"}}));
    QCoro::Task<void> running = h.vm->handleCapture("photo");
    // The candidates, the day's prescription, then the lookup of where it stands: each read listens anew.
    const quint64 before = h.prescriptions.state()->nextId;
    // Reads 1 and 2 are answered at once with prescription 9: it is no candidate because of its
    // scan URL, then it is found as the one of 3 March. Read 3 stays unanswered until the view
    // model is gone.
    for (quint64 read = 1; read <= 3; ++read) {
        // The raised id shows that a new read has begun, and the listener check shows that it is
        // still waiting; a list added earlier could miss it.
        ASSERT_TRUE(test::spinUntil([&] { return h.prescriptions.state()->nextId == before + read && h.prescriptions.hasListeners(); }))
            << "read " << read;
        if (read == 3) {
            // Declared before the await and alive until the block ends, so the memory stays under
            // its control while the flow resumes.
            FreedMemory freed;
            freed.destroy(h.vm);
            h.prescriptions.add({stored});
            // The flow must still run to its end after the deletion; one left hanging would fail
            // here.
            test::await(std::move(running));
            break;
        }
        h.prescriptions.add({stored});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(h.toasts.shown, std::vector<RecordedToast>{});
    EXPECT_EQ(h.closed, 0);
    EXPECT_TRUE(h.opened.empty());
}

}  // namespace
}  // namespace halvex
