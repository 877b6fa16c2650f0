// The real program on an X display of its own: a page of the practice screen left while the stand-in holds
// the answer to the action started there. The program goes on, the backend write that was sent is kept, and
// nothing is told about the page that is gone.
#include "test_support/program_desktop.h"

namespace halvex {
namespace {

using namespace halvex::test;

// Places of the window's layout (points from its top-left corner).
constexpr int kRailMore = 400;
constexpr int kRailMorePill = 396;
constexpr QPoint kMorePractice{405, 620};     // "Praxis" in the "Mehr" sheet
constexpr QPoint kTeamTab{599, 71};           // "Benutzer und Geräte"
constexpr QPoint kLocalFirstName{336, 338};
constexpr QPoint kLocalLastName{796, 338};
constexpr QPoint kCreateLocalUser{1167, 331}; // "Empfang erstellen"
constexpr QPoint kBankDisconnect{1029, 575};  // "Bankverbindung trennen"
constexpr QPoint kDialogConfirm{760, 422};    // "Trennen"
constexpr QPoint kDomainConnect{612, 577};    // "Domain verbinden"
constexpr QPoint kSideBar{190, 490};          // the calendar's side bar, to scroll
constexpr QPoint kSideBarScanner{252, 687};   // "KI-Scanner" at the side bar's end
constexpr QPoint kScannerScan{639, 525};      // "Scannen" under the chosen scanner
constexpr QPoint kCalendarCell{1200, 650};
constexpr QPoint kTopBar{520, 52};            // beside "Heute": nothing to press there

void click(const XDisplay& x, QPoint p) { x.click(at(p.x(), p.y())); }
bool isRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 110; }
// The "Mehr" sheet: its rows lie on teal where the calendar is light.
bool showsMoreSheet(const QImage& s) { return isTeal(s.pixel(at(kMorePractice.x() + 200, kMorePractice.y()))); }
bool showsTeamTab(const QImage& s) { return isWhite(s.pixel(at(kLocalFirstName.x(), kLocalFirstName.y()))); }
// The question's red "Trennen", beside its label.
bool showsRemovalQuestion(const QImage& s) { return isRed(s.pixel(at(kDialogConfirm.x() + 55, kDialogConfirm.y() - 12))); }

// A one-time hint dims the window around its bubble; the calendar is light without one.
bool showsHint(const QImage& s) { return !isWhite(s.pixel(at(kCalendarCell.x(), kCalendarCell.y()))); }
// The scanner page: its red privacy notice above the capture tabs, the filled "Scannen" once a scanner
// has been found.
bool showsScannerChoice(const QImage& s) {
    return isRed(s.pixel(at(1000, 220))) && isTeal(s.pixel(at(kScannerScan.x() + 56, kScannerScan.y())));
}

// The toasts lie at the bottom centre of the window.
int toastAreaDifference(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 600; y < 700; y += 4)
        for (int x = 400; x < 880; x += 4)
            if (a.pixel(at(x, y)) != b.pixel(at(x, y))) ++differing;
    return differing;
}

class PagesClosedMidActionItest : public DesktopProgramTest {
protected:
    void SetUp() override {
        DesktopProgramTest::SetUp();
        if (HasFatalFailure()) return;
        practice = practiceWithTherapist(u"Praxis Halten"_qs);
        // An own domain to connect and a connected bank account to remove.
        StandIn::instance().psql(u"UPDATE public.office SET email = 'empfang@halten-%1.de', bank_connection_status = 'connected' "
                                 "WHERE id = %1"_qs.arg(practice.officeId));
    }
    void TearDown() override { clearFunctionScripts(); }  // none reaches a later test
    // Opens "Praxis" from the rail's "Mehr" sheet.
    void openPractice(const QString& name) {
        x.click(at(40, kRailMore));
        ASSERT_TRUE(x.waitForScreen(showsMoreSheet, 10000)) << x.keepLast(name + u"-more"_qs).toStdString();
        test::spinFor(500);  // the sheet has settled
        click(x, kMorePractice);
        ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailMorePill); }, 10000))
            << x.keepLast(name + u"-practice"_qs).toStdString();
        test::spinFor(1000);  // the page's opening transition has ended
    }
    // Taps the one-time hints away until the calendar stays undimmed for a second and a half.
    void dismissHints(const QString& name) {
        for (int taps = 0; taps < 6; ++taps) {
            if (!x.waitForScreen(showsHint, 1500)) return;
            click(x, kTopBar);
            test::spinFor(300);
        }
        ADD_FAILURE() << "hints keep coming " << x.keepLast(name + u"-hints"_qs).toStdString();
    }
    // Opens the "KI-Scanner" from the end of the calendar's side bar, which lies below the window's
    // bottom edge until the bar is scrolled, and waits until the scanner has been found.
    void openAiScanner(const QString& name) {
        dismissHints(name);
        x.wheel(at(kSideBar.x(), kSideBar.y()), 5, 5);
        test::spinFor(1000);  // the bar has come to rest at its end
        click(x, kSideBarScanner);
        ASSERT_TRUE(x.waitForScreen(showsScannerChoice, 20000)) << x.keepLast(name + u"-page"_qs).toStdString();
        test::spinFor(500);  // the page's opening transition has ended
    }
    QString office(const QString& column) const {
        return StandIn::instance().psql(u"SELECT coalesce(%1, '') FROM public.office WHERE id = %2"_qs.arg(column).arg(practice.officeId)).trimmed();
    }
    // Leaves the page for the calendar (F4) while the answer is held, then lets the answer go; the program
    // must still run and show no toast for the page it left, unless `inShell` (a failure, told in the
    // shell). `told`: the debug line the program writes once the answer has reached it (empty: none, a
    // second and a half then, after `answered` has found the stand-in's answer given).
    void leaveWhileHeld(Program& p, HeldAnswers& held, const QString& name, const QString& told,
                        const std::function<bool()>& answered = {}, bool inShell = false) {
        ASSERT_TRUE(held.waitUntilHeld()) << x.keepLast(name + u"-not-held"_qs).toStdString();
        x.key(u"F4"_qs);
        ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailCalendar); }, 10000))
            << x.keepLast(name + u"-left"_qs).toStdString();
        test::spinFor(800);  // the page's closing transition has ended
        const QImage before = x.grab();
        held.release();
        if (answered) EXPECT_TRUE(spinUntil(answered, 10000));
        if (told.isEmpty()) test::spinFor(1500);
        else EXPECT_TRUE(p.waitFor(told, 10000)) << p.output.toStdString();
        test::spinFor(500);  // a toast would have faded in
        const QImage after = x.grab();
        if (inShell)
            EXPECT_GE(toastAreaDifference(before, after), 20) << x.keepLast(name + u"-toast"_qs).toStdString();
        else
            EXPECT_LT(toastAreaDifference(before, after), 20) << x.keepLast(name + u"-toast"_qs).toStdString();
        EXPECT_EQ(p.process->state(), QProcess::Running) << p.output.toStdString();
    }

    Practice practice;
};

// The team tab: a local user is being created when the page is left. The user is created; the PIN is not
// asked for on the calendar.
TEST_F(PagesClosedMidActionItest, ATeamTabLeftWhileALocalUserIsCreatedKeepsTheUser) {
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    openPractice(u"team"_qs);
    if (HasFatalFailure()) return;
    click(x, kTeamTab);
    ASSERT_TRUE(x.waitForScreen(showsTeamTab)) << x.keepLast(u"walk-team-tab"_qs).toStdString();
    click(x, kLocalFirstName);
    x.type(u"Ella"_qs);
    click(x, kLocalLastName);
    x.type(u"Empfang"_qs);
    HeldAnswers held(u"POST"_qs, u"/rest/v1/rpc/create_local_office_user"_qs);
    click(x, kCreateLocalUser);
    leaveWhileHeld(p, held, u"walk-team"_qs, u"show info toast: Ella Empfang wurde angelegt."_qs);
    EXPECT_TRUE(spinUntil([&] {
        return StandIn::instance()
                   .psql(u"SELECT count(*) FROM public.user_profile WHERE office_id = %1 AND role = 'receptionist'"_qs.arg(practice.officeId))
                   .trimmed() == u"1"_qs;
    }, 10000));
}

// The master data tab: the bank connection is being removed when the page is left. The removal stands.
TEST_F(PagesClosedMidActionItest, AMasterDataTabLeftWhileTheBankIsRemovedKeepsTheRemoval) {
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    openPractice(u"bank"_qs);
    if (HasFatalFailure()) return;
    click(x, kBankDisconnect);
    ASSERT_TRUE(x.waitForScreen(showsRemovalQuestion)) << x.keepLast(u"walk-bank-confirm"_qs).toStdString();
    test::spinFor(500);  // the dialog has settled
    HeldAnswers held(u"POST"_qs, u"/functions/v1/disconnect_bank_account"_qs);
    click(x, kDialogConfirm);
    leaveWhileHeld(p, held, u"walk-bank"_qs, u"show info toast: Bank-Anbindung entfernt."_qs);
    EXPECT_TRUE(spinUntil([&] { return office(u"bank_connection_status"_qs).isEmpty(); }, 10000));
}

// The master data tab left while the bank removal is held, and the backend then fails it: the failure is not
// told to nobody. The shell shows the error toast over the calendar; the connection stays.
TEST_F(PagesClosedMidActionItest, AMasterDataTabLeftWhileTheBankRemovalFailsShowsTheShellsErrorToast) {
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    openPractice(u"bank-failed"_qs);
    if (HasFatalFailure()) return;
    click(x, kBankDisconnect);
    ASSERT_TRUE(x.waitForScreen(showsRemovalQuestion)) << x.keepLast(u"walk-bank-failed-confirm"_qs).toStdString();
    test::spinFor(500);  // the dialog has settled
    scriptFunction("disconnect_bank_account", Json::object(), 502, Json{{"error", "provider_failed"}});
    HeldAnswers held(u"POST"_qs, u"/functions/v1/disconnect_bank_account"_qs);
    click(x, kDialogConfirm);
    ASSERT_TRUE(held.waitUntilHeld()) << x.keepLast(u"walk-bank-failed-not-held"_qs).toStdString();
    x.key(u"F4"_qs);
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailCalendar); }, 10000))
        << x.keepLast(u"walk-bank-failed-left"_qs).toStdString();
    test::spinFor(800);  // the page's closing transition has ended
    const QImage before = x.grab();
    held.release();
    const QString told = u"❌ Konto konnte nicht entfernt werden. Bitte erneut versuchen."_qs;
    EXPECT_TRUE(p.waitFor(told, 10000)) << p.output.toStdString();
    // The shell's toast, red, at the bottom centre of the calendar.
    EXPECT_TRUE(x.waitForScreen([&before](const QImage& s) { return toastAreaDifference(before, s) > 200; }, 5000))
        << x.keepLast(u"walk-bank-failed-toast"_qs).toStdString();
    EXPECT_TRUE(railSelects(x.grab(), kRailCalendar));
    EXPECT_EQ(office(u"bank_connection_status"_qs), u"connected"_qs);
    EXPECT_EQ(p.process->state(), QProcess::Running) << p.output.toStdString();
}

// The master data tab: the sender domain is being connected when the page is left. The domain is stored as
// pending; the question how to set its DNS records is not asked on the calendar.
TEST_F(PagesClosedMidActionItest, AMasterDataTabLeftWhileTheDomainIsConnectedKeepsTheDomain) {
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    openPractice(u"domain"_qs);
    if (HasFatalFailure()) return;
    HeldAnswers held(u"POST"_qs, u"/functions/v1/connect_email_domain"_qs);
    click(x, kDomainConnect);
    leaveWhileHeld(p, held, u"walk-domain"_qs, QString());
    EXPECT_TRUE(spinUntil([&] { return office(u"email_domain_status"_qs) == u"pending"_qs; }, 10000));
    EXPECT_EQ(office(u"email_domain"_qs), u"halten-%1.de"_qs.arg(practice.officeId));
}

// The AI scanner: a page read from the scanner is with the mirror check or the document scan when the
// page is left. Left during the check, the scan is not asked for; left during the scan, its answer opens no
// page over the calendar: a recognised document tells nothing, a refusal is told in the shell.
TEST_F(PagesClosedMidActionItest, AnAiScannerLeftWhileAPageIsReadOpensNothing) {
    // SANE's test backend as the machine's one scanner: a colour page of 100 × 151 pixels.
    QTemporaryDir sane;
    ASSERT_TRUE(sane.isValid());
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(sane.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write(u"dll.conf"_qs, "test\n");
    write(u"test.conf"_qs, "number_of_devices 1\nresolution 50\ntl_x 0\ntl_y 0\nbr_x 51\nbr_y 77\nmode Color\n"
                           "test-picture \"Color pattern\"\n");
    home.extra.insert(u"SANE_CONFIG_DIR"_qs, sane.path());  // the program's scanner helper inherits it

    struct Case {
        const char* name;
        const char* held;  // the server function whose answer waits
        int status;        // the document scan's answer
        Json answer;
        QString told;      // the program's debug line once the held answer has reached it
        bool inShell;      // a failure, told in the shell
    };
    const std::vector<Case> cases = {
        {"mirror check", "gemini_detect_mirror", 0, Json(), QString(), false},
        {"refused", "gemini_scan", 502, Json{{"error", "provider_failed"}}, u"gemini_scan failed: 502 provider_failed"_qs,
         true},
        // A person not stored: the page would open a new patient's page.
        {"recognised", "gemini_scan", 200,
         Json{{"data", {{"type", "id_or_document"}, {"first_name", "Lea"}, {"last_name", "Brandt"}}}}, QString(), false},
    };
    const auto calls = [&](const char* function) {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = '%1' AND office_id = %2"_qs
                      .arg(QString::fromLatin1(function))
                      .arg(practice.officeId))
            .toInt();
    };

    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    int scans = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString name = u"walk-scanner-"_qs + QString::fromLatin1(c.name).replace(u' ', u'-');
        SCOPED_TRACE(c.name);
        const bool scanned = c.held == std::string_view("gemini_scan");
        if (scanned) scriptFunction("gemini_scan", Json{{"type", "document"}}, c.status, c.answer);
        scans += scanned;
        openAiScanner(name);
        if (HasFatalFailure()) return;
        HeldAnswers held(u"POST"_qs, u"/functions/v1/"_qs + QString::fromLatin1(c.held));
        click(x, kScannerScan);
        leaveWhileHeld(p, held, name, c.told, [&] { return calls(c.held) == (scanned ? scans : int(i) + 1); },
                       c.inShell);
        if (HasFatalFailure()) return;
        // The calendar is still shown: no page of the scan's result covers the rail.
        EXPECT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailCalendar); }, 2000))
            << x.keepLast(name + u"-after"_qs).toStdString();
        EXPECT_EQ(calls("gemini_detect_mirror"), int(i) + 1);
        EXPECT_EQ(calls("gemini_scan"), scans);
    }
    // The refusal was told once; the recognised document's page was not even written to the log.
    const QString output = p.readOutput();
    EXPECT_EQ(output.count(u"Scan fehlgeschlagen"_qs), 1) << output.toStdString();
    EXPECT_FALSE(output.contains(u"Neuer Patient erkannt"_qs)) << output.toStdString();
    // What the scan was sent is the scanned page, as a document.
    const QString base64 = StandIn::instance().psql(
        u"SELECT request->>'image_base64' FROM stand_in.function_call_log WHERE name = 'gemini_scan' AND office_id = %1 "
        "AND request->>'type' = 'document' ORDER BY id DESC LIMIT 1"_qs.arg(practice.officeId));
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(base64.trimmed().toLatin1())).size(), QSize(100, 151));
}

}  // namespace
}  // namespace halvex
