import QtQuick
import QtTest
import Halvex

Item {
    id: root
    width: 800
    height: 600

    property int undo: 0
    property int mail: 0

    ToastOverlay { id: overlay }

    TestCase {
        name: "ToastOverlay"
        when: windowShown

        function init() {
            root.undo = 0
            root.mail = 0
            ToastOverlayModel.clear()
        }

        function list() { return findChild(overlay, "toastList") }
        // The card of the one toast shown with this title.
        function shownCard(title) {
            tryVerify(() => list().count === 1 && list().itemAtIndex(0) !== null && list().itemAtIndex(0).title === title)
            return list().itemAtIndex(0)
        }

        function test_toastAtTheBottomCentreClosesWithItsButton() {
            Toasts.logError(root, "Die Rechnung konnte nicht gespeichert werden.")
            compare(ToastOverlayModel.count, 1)
            const card = shownCard("Die Rechnung konnte nicht gespeichert werden.")
            compare(card.color, ThemeHelpers.error)
            compare(card.title, "Die Rechnung konnte nicht gespeichert werden.")
            compare(card.radius, 12)
            // Once the entry animation (scale and fade) has settled.
            const bottomCentre = () => card.mapToItem(root, card.width / 2, card.height)
            tryVerify(() => Math.abs(bottomCentre().x - root.width / 2) <= 1 && Math.abs(bottomCentre().y - (root.height - 24)) <= 1)
            mouseClick(findChild(card, "toastClose"))
            compare(ToastOverlayModel.count, 0)
        }

        function test_actionButtonsRunOnceAndClose() {
            Toasts.logInfoWithAction(root, "Termin verschoben.", "Rückgängig", () => root.undo++, "Zur E-Mail", () => root.mail++)
            const card = shownCard("Termin verschoben.")
            verify(card.twoButtons)
            compare(card.color, ThemeHelpers.primaryColor)
            mouseClick(findChild(card, "toastAction1"))
            compare(root.mail, 1)
            compare(root.undo, 0)
            compare(ToastOverlayModel.count, 0)

            // A label without its callback gives the one-button row.
            Toasts.logInfoWithAction(root, "Termin verlegt.", "Rückgängig", () => root.undo++, "Zur E-Mail")
            const single = shownCard("Termin verlegt.")
            verify(!single.twoButtons)
            compare(single.actionLabels, ["Rückgängig"])
            mouseClick(findChild(single, "toastAction0"))
            compare(root.undo, 1)
            compare(ToastOverlayModel.count, 0)
        }

        // The overlay takes the colours from the toast's role; an accent colour replaces the background.
        function test_colourOfEachRole_data() {
            return [
                { tag: "info", log: () => Toasts.logInfo(root, "Gespeichert."), background: ThemeHelpers.primaryColor },
                { tag: "info in an accent colour", log: () => Toasts.logInfoWithColor(root, "Gespeichert.", "#3366aa"),
                  background: Qt.color("#3366aa") },
                { tag: "warning", log: () => Toasts.logWarning(root, "Gespeichert."), background: ThemeHelpers.error },
                { tag: "error", log: () => Toasts.logError(root, "Gespeichert."), background: ThemeHelpers.error },
                { tag: "blocked", log: () => Toasts.logBlocked(root, "Gespeichert."), background: ThemeHelpers.error },
            ]
        }
        function test_colourOfEachRole(data) {
            data.log()
            const card = shownCard("Gespeichert.")
            compare(card.color, data.background)
            compare(card.foreground, ThemeHelpers.onPrimary)
        }

        function test_longMessageCutAfterFourLines() {
            let words = []
            for (let i = 0; i < 60; ++i) words.push("Behandlungsdokumentation")
            Toasts.logWarning(root, words.join(" "))
            const card = shownCard(words.join(" "))
            const message = findChild(card, "toastMessage")
            tryVerify(() => message.truncated)
            compare(message.lineCount, 4)
        }

        function test_nothingWithoutAView() {
            Toasts.logInfo(null, "Gespeichert.")
            compare(ToastOverlayModel.count, 0)
        }
    }
}
