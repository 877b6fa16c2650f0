import QtQuick
import QtTest
import Halvex
import HalvexSamples

// The bank test page: the note, the time of the stored answer and the monospace editor bound to the
// view model; "Schließen", "Jetzt abrufen" and "Speichern" in the bottom bar, relabelled and locked
// each on its own while it runs; the JSON checks and the toasts.
Item {
    id: root
    width: 1200
    height: 900

    Component { id: samplesComponent; SampleBankApiDebug {} }
    property SampleBankApiDebug samples: null
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: screenComponent; BankApiDebugScreen { anchors.fill: parent; navigator: nav } }
    ToastOverlay { id: overlay }

    TestCase {
        name: "BankApiDebugScreen"
        when: windowShown

        function init() {
            nav.pops = 0
            ToastOverlayModel.clear()
            root.samples = createTemporaryObject(samplesComponent, root)
        }
        function cleanup() { root.samples.release() }
        function find(item, name) {
            if (!item) return null
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root, { model: root.samples.create(kind, root) })
            tryVerify(() => find(screen, "bankApiDebugEditor") !== null && find(screen, "bankApiDebugEditor").text !== ""
                            || kind === "noPractice")
            waitForRendering(screen)
            return screen
        }
        function editor(screen) { return find(screen, "bankApiDebugEditor") }
        // The bar's buttons side by side, left to right: close, fetch, save. A relabelled action rebuilds
        // the buttons, which the bar lays out again at its next polish.
        function sideBySide(screen) {
            const names = ["actionButton1", "actionButton2", "primaryActionButton"]
            let right = -1
            for (const n of names) {
                const b = find(screen, n)
                const x = b.mapToItem(root, 0, 0).x
                if (x < right) return false
                right = x + b.width
            }
            return true
        }
        function press(screen, name) {
            tryVerify(() => sideBySide(screen))
            mouseClick(find(screen, name))
        }
        function toasts() {
            const list = findChild(overlay, "toastList")
            const out = []
            for (let i = 0; i < list.count; ++i) if (list.itemAtIndex(i)) out.push(list.itemAtIndex(i).title)
            return out
        }
        function type(screen, text) {
            const e = editor(screen)
            e.text = text
            compare(screen.model.payloadController.text, text)
        }

        function test_theSampleOrTheStoredAnswerInAMonospaceEditor() {
            const sample = open("empty")
            verify(find(sample, "bankApiDebugNote").text.startsWith("Temporär: Diese Antwort wird vom täglichen Abruf"))
            compare(find(sample, "bankApiDebugLastSaved"), null)
            const e = editor(sample)
            compare(e.font.family, "monospace")
            verify(e.text.startsWith('[\n  {\n    "id": "00000000-0000-0000-0000-000000000001",\n    "betrag": 50.0,'))
            compare(find(sample, "bankApiDebugEditorLabel").text, "Dummy-Response (JSON)")
            // At least twelve lines high, growing with its content.
            const twelveLines = e.height
            verify(twelveLines >= 12 * e.lineHeight, twelveLines)
            type(sample, e.text + "\n".repeat(20))
            tryVerify(() => e.height > twelveLines + 15 * e.lineHeight)

            const stored = open("stored")
            compare(find(stored, "bankApiDebugLastSaved").text, "Zuletzt gespeichert: 11.03.2026 08:05")
            compare(editor(stored).text, '[\n  {\n    "id": "b7",\n    "betrag": 80.0,\n    "waehrung": "EUR",\n'
                                    + '    "verwendungszweck": "Rechnung R2602-14 Lena Wagner",\n    "hash": "h7"\n  }\n]')
        }

        function test_theBarsActionsAreRelabelledAndLockedEachOnItsOwn() {
            const screen = open("stored")
            const bar = find(screen, "detailBottomBar")
            compare(find(bar, "actionButton1").label, "Schließen")
            compare(find(bar, "actionButton2").label, "Jetzt abrufen")
            compare(find(bar, "primaryActionButton").label, "Speichern")
            verify(sideBySide(bar))

            root.samples.holdWrites = true
            press(bar, "primaryActionButton")
            compare(find(bar, "primaryActionButton").label, "Speichert...")
            verify(!find(bar, "primaryActionButton").interactive)
            // The fetch still starts while the store runs, and neither starts twice.
            verify(find(bar, "actionButton2").interactive)
            press(bar, "actionButton2")
            compare(find(bar, "actionButton2").label, "Ruft ab...")
            verify(!find(bar, "actionButton2").interactive)
            press(bar, "actionButton2")
            press(bar, "primaryActionButton")
            compare(root.samples.fetches, 1)
            root.samples.release()
            tryCompare(find(bar, "primaryActionButton"), "label", "Speichern")
            tryCompare(find(bar, "actionButton2"), "label", "Jetzt abrufen")
            compare(root.samples.saved.length, 1)
            tryVerify(() => toasts().includes("Dummy-Response gespeichert.")
                            && toasts().includes("Import: 1 neu, 2 übersprungen (gesamt 3)."), 5000, toasts().join(" | "))
            verify(find(screen, "bankApiDebugLastSaved").text !== "Zuletzt gespeichert: 11.03.2026 08:05")

            press(bar, "actionButton1")
            compare(nav.pops, 1)
        }

        function test_theTypedTextIsCheckedBeforeItIsStored() {
            const screen = open("empty")
            const cases = [
                { text: "{kaputt", toast: "Ungültiges JSON." },
                { text: "null", toast: "Ungültiges JSON." },
                { text: '{"id": "x"}', toast: "JSON muss eine Liste von Transaktionen sein." }
            ]
            for (const c of cases) {
                ToastOverlayModel.clear()
                type(screen, c.text)
                press(screen, "primaryActionButton")
                tryVerify(() => toasts().includes(c.toast), 5000, c.text)
            }
            compare(root.samples.saved, [])
            type(screen, "[]")
            press(screen, "primaryActionButton")
            tryCompare(root.samples, "saved", ["[]"])

            ToastOverlayModel.clear()
            root.samples.failure = "bank_api_not_configured"
            press(screen, "actionButton2")
            tryVerify(() => toasts().includes("Abruf fehlgeschlagen: bank_api_not_configured"), 5000, toasts().join(" | "))
            compare(find(screen, "actionButton2").label, "Jetzt abrufen")
        }

        function test_withoutThePracticeBothActionsRefuseAndStayEnabled() {
            const screen = open("noPractice")
            compare(editor(screen).text, "")
            press(screen, "actionButton2")
            tryVerify(() => toasts().includes("Praxis noch nicht geladen."))
            verify(find(screen, "actionButton2").interactive)
            ToastOverlayModel.clear()
            press(screen, "primaryActionButton")
            tryVerify(() => toasts().includes("Praxis noch nicht geladen."))
            compare(root.samples.fetches, 0)
        }
    }
}
