import QtQuick
import QtTest
import Halvex
import HalvexTest

// The report page's title, buttons and flags over the sample report (drafts in memory, the AI and the
// save answered by the sample).
Item {
    id: root
    width: 1400
    height: 1000

    TestReport { id: samples }
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: reportScreen; ReportScreen { anchors.fill: parent; navigator: nav } }
    DialogLayer {}

    TestCase {
        name: "ReportScreen"
        when: windowShown

        function init() { nav.pops = 0 }
        function find(item, name) {
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function open(kind) {
            const screen = createTemporaryObject(reportScreen, root)
            samples.open(screen.model, kind)
            waitForRendering(screen)
            return screen
        }
        function fieldText(screen) { return screen.model.report.text }

        function test_theEmptyReportOffersThePreviousOneAndNoDraftNotice() {
            const screen = open("empty")
            compare(screen.page.title, "Bericht zum Termin 11.03.2026 10:00 · Rezept 02.03.2026")
            compare(screen.page.breadcrumbId, "report_4711")
            compare(screen.page.primaryActionLabel, "Speichern")
            verify(screen.page.primaryAction !== null)
            compare(screen.page.action1Label, "Abbrechen")
            compare(find(screen, "reportAiButton").label, "Mit KI verbessern")
            compare(find(screen, "reportDraftNotice"), null)
            const previous = find(screen, "reportPreviousButton")
            verify(previous.interactive)
            mouseClick(previous)
            compare(fieldText(screen), "Vorbericht: Kniegelenk frei beweglich, leichte Schwellung.")
            // The field shows the controller's text and takes the focus shortly after opening.
            const field = find(screen, "reportField")
            tryCompare(field, "inputHasFocus", true)
            compare(field.text, fieldText(screen))
        }

        function test_aWrittenReportHasNoPreviousButton() {
            const screen = open("written")
            compare(find(screen, "reportPreviousButton"), null)
            compare(fieldText(screen), "Erstbefund: Beugung links 90°, Schwellung medial.")
        }

        function test_aRestoredDraftShowsTheNoticeUntilDiscarded() {
            const screen = open("draft")
            verify(fieldText(screen).startsWith("Patientin berichtet"))
            const notice = find(screen, "reportDraftNotice")
            verify(notice !== null)
            mouseClick(find(notice, "reportDiscardButton"))
            tryCompare(screen.model, "draftRestored", false)
            compare(find(screen, "reportDraftNotice"), null)
            compare(fieldText(screen), "Erstbefund: Beugung links 90°, Schwellung medial.")
        }

        function test_whileTheAiRunsItsButtonSaysSoAndTheOthersWait() {
            const screen = open("ai")
            compare(find(screen, "reportAiButton").label, "KI läuft...")
            verify(find(screen, "reportAiButton").interactive)
            verify(!find(screen, "reportPreviousButton").interactive)
            const before = fieldText(screen)
            mouseClick(find(screen, "reportAiButton"))  // a second request does nothing
            compare(fieldText(screen), before)
            compare(screen.model.aiRunning, true)
        }

        function test_theAiResultReplacesTheText() {
            const screen = open("empty")
            screen.model.report.text = "  knie besser "
            mouseClick(find(screen, "reportAiButton"))
            tryCompare(screen.model, "aiRunning", false)
            compare(fieldText(screen), "Verbesserter Bericht: knie besser")
            compare(find(screen, "reportAiButton").label, "Mit KI verbessern")
        }

        function test_savingDisablesTheSaveActionAndWritesOnce() {
            const screen = open("saving")
            compare(screen.page.primaryActionLabel, "Speichert...")
            compare(screen.page.primaryAction, null)
            screen.model.save()
            compare(samples.saves(), 1)
        }

        function test_aFailedSaveKeepsThePageOpen() {
            const screen = open("failing")
            screen.model.report.text = "Text"
            screen.page.primaryAction()
            tryCompare(screen.model, "saving", false)
            compare(samples.saves(), 1)
            compare(nav.pops, 0)
            compare(screen.page.primaryActionLabel, "Speichern")
        }

        function test_cancelClosesThePage() {
            const screen = open("written")
            screen.page.action1()
            tryCompare(nav, "pops", 1)
        }
    }
}
