// The real program on an X display of its own: a DATEV export whose marking is held at the stand-in while
// another person unlocks the device, which builds the shell's tab body afresh, or while the program is
// closed. The saved file's invoices are all marked once the answer comes, and nothing of the invoice page
// that went is shown.
#include "test_support/program_desktop.h"

namespace halvex {
namespace {

using namespace halvex::test;

// Places of the invoice screen (window points).
constexpr QPoint kClosedInvoicesTab{819, 71};  // "Abgeschlossen"
constexpr QPoint kDatevExportButton{1140, 148};
// The window's own close button, at the right end of its caption bar.
constexpr QPoint kCloseButton{1257, 16};
constexpr const char* kMarkingPath = "/rest/v1/rpc/mark_invoices_datev_exported";

// The selected tab of the invoice screen is underlined in white.
bool underlinesClosedTab(const QImage& s) { return isWhite(s.pixel(test::at(kClosedInvoicesTab.x(), 103))); }
// The part of the window where a save dialog of the run would open.
int dialogAreaDifference(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 150; y < 500; y += 4)
        for (int x = 340; x < 940; x += 4)
            if (a.pixel(test::at(x, y)) != b.pixel(test::at(x, y))) ++differing;
    return differing;
}

class DatevExportDesktopItest : public DesktopProgramTest {
protected:
    // Three paid invoices of 2025; the count of those marked exported.
    std::function<int()> threeInvoices(const Practice& practice) {
        TestClient admin = signedIn(practice.adminEmail);
        const qint64 patientId = addPatientRow(*admin, practice.officeId, "Ida", "Brandt");
        const QString office = QString::number(practice.officeId);
        for (const char* created : {"2025-05-12", "2025-06-12", "2025-07-12"})
            StandIn::instance().psql(
                u"INSERT INTO public.invoice (office_id, patient_id, status, payer_type, type, currency, total_cents, created_at) "
                "VALUES (%1, %2, 'paid', 'self_pay', 'without_prescription', 'EUR', 4200, '%3T08:00:00Z')"_qs
                    .arg(office, QString::number(patientId), QString::fromLatin1(created)));
        return [office] {
            return StandIn::instance()
                .psql(u"SELECT count(*) FROM public.invoice WHERE office_id = %1 AND datev_exported_at IS NOT NULL"_qs.arg(office))
                .trimmed()
                .toInt();
        };
    }
    // Signed in, the export started from the closed invoices and its file saved: its marking is held.
    void exportUntilTheMarkingIsHeld(Program& p, const Practice& practice, HeldAnswers& held, const QString& name) {
        p.start(home, {});
        signInToTheShell(x, p, practice);
        if (HasFatalFailure()) return;
        x.click(test::at(40, kRailInvoice));
        ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailInvoice); }, 10000))
            << x.keepLast(name + u"-invoice"_qs).toStdString();
        ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(name + u"-invoice-still"_qs).toStdString();
        x.click(test::at(kClosedInvoicesTab.x(), kClosedInvoicesTab.y()));
        ASSERT_TRUE(x.waitForScreen(underlinesClosedTab, 10000)) << x.keepLast(name + u"-closed"_qs).toStdString();
        ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(name + u"-closed-still"_qs).toStdString();
        x.click(test::at(kDatevExportButton.x(), kDatevExportButton.y()));
        saveWithTheProposedName(x, name);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(held.waitUntilHeld()) << x.keepLast(name + u"-not-held"_qs).toStdString();
    }
};

// Invoices of two years: the run's first dialog saves 2025's file, whose three invoices are being marked
// when the therapist unlocks the device. Their shell has no invoice tab: the invoice page goes. Every
// invoice of the saved file is marked; the year 2026 is not offered (no dialog over the therapist's
// calendar) and stays for the next run.
TEST_F(DatevExportDesktopItest, AnExportHeldWhileAnotherPersonUnlocksMarksEveryInvoiceOfTheFileAndOpensNoFurtherDialog) {
    const Practice practice = createPractice(u"Praxis Stapel"_qs);
    const qint64 therapistId = addTherapist(practice, u"Jürgen"_qs, u"Müller"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    const qint64 patientId = addPatientRow(*admin, practice.officeId, "Ida", "Brandt");
    const QString office = QString::number(practice.officeId);
    for (const char* created : {"2025-05-12", "2025-06-12", "2025-07-12", "2026-05-12"})
        StandIn::instance().psql(
            u"INSERT INTO public.invoice (office_id, patient_id, status, payer_type, type, currency, total_cents, created_at) "
            "VALUES (%1, %2, 'paid', 'self_pay', 'without_prescription', 'EUR', 4200, '%3T08:00:00Z')"_qs
                .arg(office, QString::number(patientId), QString::fromLatin1(created)));
    setUnlockPin(u"user_profile"_qs, userProfileIdOf(practice), kAdminPin);
    setUnlockPin(u"therapist"_qs, therapistId, kTherapistPin);
    const auto marked = [&](const char* year) {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM public.invoice WHERE office_id = %1 AND datev_exported_at IS NOT NULL "
                  "AND extract(year FROM created_at) = %2"_qs.arg(office, QString::fromLatin1(year)))
            .trimmed()
            .toInt();
    };

    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    x.click(test::at(40, kRailInvoice));
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailInvoice); }, 10000))
        << x.keepLast(u"walk-datev-invoice"_qs).toStdString();
    ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(u"walk-datev-invoice-still"_qs).toStdString();
    x.click(test::at(kClosedInvoicesTab.x(), kClosedInvoicesTab.y()));
    ASSERT_TRUE(x.waitForScreen(underlinesClosedTab, 10000)) << x.keepLast(u"walk-datev-closed"_qs).toStdString();
    ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(u"walk-datev-closed-still"_qs).toStdString();
    x.click(test::at(kDatevExportButton.x(), kDatevExportButton.y()));
    HeldAnswers held(u"POST"_qs, QString::fromLatin1(kMarkingPath));
    saveWithTheProposedName(x, u"walk-datev"_qs);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(held.waitUntilHeld()) << x.keepLast(u"walk-datev-not-held"_qs).toStdString();

    lockTheDevice(x, u"walk-datev"_qs);
    if (HasFatalFailure()) return;
    unlockAs(x, kSecondLockTile, kTherapistPin, u"walk-datev"_qs);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(u"walk-datev-calendar-still"_qs).toStdString();
    const QImage before = x.grab();
    EXPECT_EQ(marked("2025"), 0);  // the first mark is still held

    held.release();
    const QString told = u"3 von 4 Rechnungen exportiert (Export abgebrochen)."_qs;
    EXPECT_TRUE(p.waitFor(told, 20000)) << p.output.toStdString();
    EXPECT_EQ(marked("2025"), 3);
    EXPECT_EQ(marked("2026"), 0);
    // The run is told after its last year: a further year's dialog would have opened before.
    const QImage after = x.grab();
    EXPECT_LT(dialogAreaDifference(before, after), 20) << x.keepLast(u"walk-datev-after"_qs).toStdString();
    EXPECT_TRUE(railSelects(after, kRailCalendar));
    // One file was written, and the run's outcome was told once.
    const QString output = p.readOutput();
    EXPECT_EQ(output.count(u"✅ Dokument gespeichert: "_qs), 1) << output.toStdString();
    EXPECT_EQ(output.count(told), 1) << output.toStdString();
    EXPECT_EQ(QDir(home.dir->path()).entryList({u"EXTF_Buchungsstapel_2025_*.csv"_qs}, QDir::Files).size(), 1);
    EXPECT_EQ(p.process->state(), QProcess::Running) << output.toStdString();
}

// Closing the window while the marking is held: the program says what still runs and stays; once the answer
// has come, it ends by itself with every invoice of the file marked.
TEST_F(DatevExportDesktopItest, AProgramClosedDuringTheMarkingWaitsForItAndEndsWithEveryInvoiceMarked) {
    const Practice practice = practiceWithTherapist(u"Praxis Feierabend"_qs);
    const auto marked = threeInvoices(practice);
    HeldAnswers held(u"POST"_qs, QString::fromLatin1(kMarkingPath));
    Program p;
    exportUntilTheMarkingIsHeld(p, practice, held, u"walk-datev-close"_qs);
    if (HasFatalFailure()) return;

    x.click(test::at(kCloseButton.x(), kCloseButton.y()));
    ASSERT_TRUE(p.waitFor(u"⏳ Beenden wartet auf: DATEV-Export"_qs, 10000)) << p.output.toStdString();
    ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(u"walk-datev-close-waiting"_qs).toStdString();
    x.keepLast(u"walk-datev-close-waiting"_qs);
    EXPECT_EQ(p.process->state(), QProcess::Running);
    EXPECT_EQ(marked(), 0);

    held.release();
    EXPECT_EQ(p.finish(), 0) << p.output.toStdString();
    EXPECT_EQ(marked(), 3);
    EXPECT_TRUE(p.output.contains(u"✅ Alle Vorgänge abgeschlossen — halvex wird beendet."_qs)) << p.output.toStdString();
}

}  // namespace
}  // namespace halvex
