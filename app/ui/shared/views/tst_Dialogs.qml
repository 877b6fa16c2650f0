import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: testCase
    width: 800
    height: 600

    property var log: []
    property var results: []
    property bool answered: false

    function record(what) { log = log.concat([what]) }

    // A form behind the dialogs, with its own Tab walk.
    Column {
        id: form
        property alias first: formFirst
        property alias second: formSecond
        TabOrderChain { id: formChain; scope: form }
        FieldText { id: formFirst; width: 200; label: "Nachname"; property real tabOrder: 1 }
        FieldText { id: formSecond; width: 200; label: "Vorname"; property real tabOrder: 2 }
    }
    DialogLayer {}
    Component { id: clockComponent; TestClock {} }

    TestCase {
        name: "Dialogs"
        when: windowShown

        function open(view, props) {
            testCase.answered = false
            const before = DialogHost.openCount
            DialogHost.showDialog(view, props).then(function(r) { testCase.results = testCase.results.concat([r]); testCase.answered = true })
            tryVerify(() => DialogHost.openCount > before)
            tryVerify(() => laidOut(topView()), 5000, "the dialog is laid out")
            return topView()
        }
        // No layout in the subtree is pending (positioners, layouts and views arrange their items when
        // polished): a click before that lands where an item stood before.
        function laidOut(item) {
            if (!item || isPolishScheduled(item)) return false
            for (let i = 0; i < item.children.length; ++i) if (!laidOut(item.children[i])) return false
            return true
        }

        function topView() {
            const layer = findChild(testCase, "dialogLayer")
            const scrims = layer.children
            const scrim = scrims[scrims.length - 1]
            return scrim.contentHolder.children[0]
        }

        function init() {
            testCase.log = []
            testCase.results = []
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }

        function test_alertAnswersTrueOrFalse_data() {
            return [
                { tag: "confirm", button: "confirm", expected: true, ran: "confirm" },
                { tag: "cancel", button: "cancel", expected: false, ran: "cancel" },
            ]
        }
        function test_alertAnswersTrueOrFalse(data) {
            const d = open("DialogAlert", {
                title: "Termin löschen?", message: "Der Termin am 14.03. um 09:30 wird entfernt.", confirmLabel: "Löschen",
                confirmAction: function() { testCase.record("confirm") }, cancelAction: function() { testCase.record("cancel") } })
            mouseClick(data.button === "confirm" ? d.confirmButton : d.cancelButton)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [data.expected])
            compare(testCase.log, [data.ran])
            compare(DialogHost.openCount, 0)
        }

        function test_barrierAndEscapeDismissWithoutResult() {
            open("DialogAlert", { title: "Abmelden?", confirmLabel: "Abmelden" })
            mouseClick(testCase, 10, 10)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [undefined])
            const d = open("DialogAlert", { title: "Abmelden?", confirmLabel: "Abmelden" })
            keyClick(Qt.Key_Escape)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [undefined, undefined])
        }

        function test_alertButtonsAndIcons_data() {
            return [
                { tag: "save icon", props: { confirmLabel: "Speichern" }, icon: Icons.Save, fill: ThemeHelpers.primaryContainer, text: ThemeHelpers.onPrimaryContainer },
                { tag: "check icon", props: { confirmLabel: "Übernehmen" }, icon: Icons.Check, fill: ThemeHelpers.primaryContainer, text: ThemeHelpers.onPrimaryContainer },
                { tag: "own colour", props: { confirmLabel: "Speichern", confirmColor: "#318843" }, icon: Icons.Save, fill: Qt.color("#318843"), text: ThemeHelpers.onPrimary },
                { tag: "destructive", props: { confirmLabel: "Löschen", destructive: true }, icon: Icons.Delete, fill: ThemeHelpers.error, text: ThemeHelpers.onPrimary },
                { tag: "given icon", props: { confirmLabel: "Senden", confirmIcon: Icons.Mail }, icon: Icons.Mail, fill: ThemeHelpers.primaryContainer, text: ThemeHelpers.onPrimaryContainer },
            ]
        }
        function test_alertButtonsAndIcons(data) {
            const props = Object.assign({ title: "Rezept" }, data.props)
            const d = open("DialogAlert", props)
            compare(d.confirmButton.icon, data.icon)
            compare(d.confirmButton.backgroundColor, data.fill)
            compare(d.confirmButton.foregroundColor, data.text)
        }

        function test_alertOptionalButtons() {
            let d = open("DialogAlert", { title: "Hinweis", confirmLabel: "OK", cancelLabel: "" })
            verify(!d.cancelButton.visible)
            verify(!d.extraButton.visible)
            DialogHost.dismissAll()
            d = open("DialogAlert", { title: "Hinweis", confirmLabel: "OK", extraLabel: "Später" })
            verify(!d.extraButton.visible)  // a label without an action
            DialogHost.dismissAll()
            d = open("DialogAlert", { title: "Hinweis", confirmLabel: "OK", extraLabel: "Später",
                                               extraAction: function() { testCase.record("extra") } })
            verify(d.extraButton.visible)
            mouseClick(d.extraButton)
            tryVerify(() => testCase.answered)
            compare(testCase.log, ["extra"])
            compare(testCase.results[testCase.results.length - 1], undefined)
        }

        function test_alertStacksButtonsWhenNarrow() {
            const d = open("DialogAlert", { title: "Serie löschen?", confirmLabel: "Löschen" })
            verify(!d.stacked)
            verify(d.confirmButton.x > d.cancelButton.x)
            d.windowWidth = 300
            verify(d.stacked)
            tryVerify(() => d.confirmButton.y < d.cancelButton.y)
        }

        function test_alertInputField() {
            const controller = Qt.createQmlObject("import Halvex; TextController {}", testCase)
            const d = open("DialogAlert", { title: "Anzahl", confirmLabel: "Speichern", inputLabel: "Termine",
                                                     inputHint: "z. B. 10", inputController: controller, numeric: true })
            tryVerify(() => d.input.activeFocus)
            keyClick("1")
            keyClick("a")
            keyClick("2")
            compare(controller.text, "12")
            compare(d.input.horizontalAlignment, TextInput.AlignHCenter)
            controller.destroy()
        }

        function insideTopDialog(item) {
            const layer = findChild(testCase, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            for (let p = item; p; p = p.parent) if (p === scrim) return true
            return false
        }

        function test_tabAndTheFocusStayInsideTheTopDialog() {
            const controller = Qt.createQmlObject("import Halvex; TextController {}", testCase)
            form.first.focusInput()
            const d = open("DialogAlert", { title: "Anzahl", confirmLabel: "Speichern", inputLabel: "Termine",
                                            inputController: controller, extraLabel: "Später", extraAction: function() {} })
            tryVerify(() => d.input.activeFocus)
            const seen = []
            for (let i = 0; i < 8; ++i) {
                keyClick(Qt.Key_Tab)
                const f = testCase.Window.activeFocusItem
                verify(insideTopDialog(f), "Tab " + (i + 1) + " left the dialog for " + f)
                if (seen.indexOf(f) < 0) seen.push(f)
            }
            // The field and the three buttons, round and round.
            compare(seen.length, 4)
            verify(seen.indexOf(d.confirmButton.surface) >= 0)
            compare(findChild(d.confirmButton.surface, "focusMark").visible, d.confirmButton.surface.activeFocus)
            for (let i = 0; i < 5; ++i) {
                keyClick(Qt.Key_Backtab)
                verify(insideTopDialog(testCase.Window.activeFocusItem), "Shift+Tab " + (i + 1))
            }
            // A view behind that asks for the focus does not get it while the dialog is open.
            form.second.focusInput()
            tryVerify(() => insideTopDialog(testCase.Window.activeFocusItem))
            keyClick("7")
            compare(form.second.text, "")
            // Space taps the focused button; the form behind gets its focus back.
            while (!d.cancelButton.surface.activeFocus) keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [false])
            tryVerify(() => form.first.inputHasFocus)
            controller.destroy()
        }

        function test_escapeClosesOnlyTheTopDialog() {
            open("DialogAlert", { title: "Erster", confirmLabel: "OK" })
            open("DialogAlert", { title: "Zweiter", confirmLabel: "OK" })
            compare(DialogHost.openCount, 2)
            keyClick(Qt.Key_Escape)
            tryCompare(DialogHost, "openCount", 1)
            compare(topView().title, "Erster")
            // A dialog that must be answered stays; Escape is used up all the same.
            DialogHost.showDialog("DialogAlert", { title: "Pflicht", confirmLabel: "OK" }, false)
            tryCompare(DialogHost, "openCount", 2)
            verify(DialogHost.escapeTop())
            compare(DialogHost.openCount, 2)
            DialogHost.dismissAll()
            verify(!DialogHost.escapeTop())
        }

        function test_contentFrameClosesWithoutResult() {
            let d = open("DialogAlertContent", { title: "Export", confirmLabel: "Exportieren",
                                                          confirmAction: function() { testCase.record("export"); return new Promise(function() {}) } })
            compare(d.confirmButton.icon, Icons.Check)
            mouseClick(d.confirmButton)
            tryVerify(() => testCase.answered)
            compare(testCase.log, ["export"])
            compare(testCase.results, [undefined])

            d = open("DialogAlertContent", { title: "Export", closeOnAction: false, firstExtraLabel: "Vorschau",
                                                      firstExtraAction: function() { testCase.record("preview") } })
            mouseClick(d.firstExtraButton)
            mouseClick(d.cancelButton)
            mouseClick(d.confirmButton)
            compare(testCase.log, ["export", "preview"])
            compare(DialogHost.openCount, 1)
            verify(!d.secondExtraButton.visible)
        }

        function test_discardChanges() {
            const d = open("DialogDiscardChanges", { discardAction: function() { testCase.record("discard") } })
            compare(findChild(d, "dialogCard").color, ThemeHelpers.primaryColor)
            compare(d.confirmButton.backgroundColor, ThemeHelpers.secondaryColor)
            compare(d.confirmButton.icon, Icons.Check)
            compare(d.confirmButton.label, "Verwerfen")
            mouseClick(d.confirmButton)
            tryVerify(() => testCase.answered)
            compare(testCase.results, [true])
            compare(testCase.log, ["discard"])
        }

        function test_textInputSavesTheText() {
            const d = open("DialogTextInput", { title: "Vorlage umbenennen", fieldLabel: "Titel", initialText: "Terminerinnerung",
                                                         saveAction: function(t) { testCase.record(t) } })
            const field = findChild(d, "dialogTextField")
            tryVerify(() => field.inputHasFocus)
            keyClick("X")
            mouseClick(d.confirmButton)
            tryVerify(() => testCase.answered)
            compare(testCase.log, ["TerminerinnerungX"])
            compare(testCase.results, [undefined])
        }

        function test_fullResponsiveBreakpoint_data() {
            return [
                { tag: "1499", width: 1499, h: 16, v: 16, radius: 0 },
                { tag: "1500", width: 1500, h: 40, v: 24, radius: 44 },
            ]
        }
        function test_fullResponsiveBreakpoint(data) {
            const d = open("DialogFullResponsive", {})
            d.windowWidth = data.width
            compare(d.horizontalInset, data.h)
            compare(d.verticalInset, data.v)
            compare(d.clipRadius, data.radius)
            compare(d.surface.anchors.leftMargin, data.h)
            compare(d.surface.anchors.topMargin, data.v)
            compare(d.surface.color, ThemeHelpers.secondaryColor)
            // The card is drawn with either corner shape.
            waitForRendering(d.surface)
            const centre = d.surface.mapToItem(null, d.surface.width / 2, d.surface.height / 2)
            compare(grabImage(d.surface.Window.contentItem).pixel(centre.x, centre.y), ThemeHelpers.secondaryColor)
        }

        function statusDialog(props) {
            return open("AppointmentStatusDialogContent", Object.assign({
                saveAction: function(s, r) { testCase.record(s + "|" + (r === undefined ? "-" : r)) } }, props))
        }
        function optionNames(d) {
            return d.offeredStatuses.map(o => o.label)
        }

        function test_statusFutureAppointmentOffers() {
            const clock = createTemporaryObject(clockComponent, testCase)
            clock.setNow(new Date(2026, 2, 10, 9, 0))
            const d = statusDialog({ appointmentStart: new Date(2026, 2, 14, 9, 30), appointmentStatus: "planned" })
            compare(optionNames(d), ["Geplant", "Abgesagt durch Praxis", "Abgesagt durch Patient", "Zu spät abgesagt"])
            const past = statusDialog({ appointmentStart: new Date(2026, 2, 10, 9, 0), appointmentStatus: "planned" })
            compare(optionNames(past), ["Geplant", "Stattgefunden", "Abgesagt durch Praxis", "Abgesagt durch Patient",
                                        "Zu spät abgesagt", "Nicht erschienen"])
        }

        function test_statusRequestedSavesWithReason() {
            const d = statusDialog({ appointmentStart: new Date(2026, 2, 14, 9, 30), appointmentStatus: "requested" })
            compare(d.selectedStatus, "requested")
            for (const o of d.offeredStatuses) verify(!findChild(d, "statusOption_" + o.name).selected)
            const reason = findChild(d, "reasonField")
            verify(reason.visible)
            tryVerify(() => reason.inputHasFocus)
            keyClick("O")
            keyClick("K")
            mouseClick(d.confirmButton)
            tryVerify(() => testCase.answered)
            compare(testCase.log, ["requested|OK"])
            compare(testCase.results, [undefined])
        }

        function test_statusCancelThenOneTapPlanned() {
            const d = statusDialog({ appointmentStart: new Date(2026, 2, 10, 9, 0), appointmentStatus: "canceledByOffice",
                                     statusReason: "Therapeutin erkrankt" })
            const reason = findChild(d, "reasonField")
            mouseClick(findChild(d, "statusOption_canceledByPatient"))
            compare(d.selectedStatus, "canceledByPatient")
            verify(findChild(d, "statusOption_canceledByPatient").selected)
            verify(reason.visible)
            compare(reason.text, "Therapeutin erkrankt")
            compare(testCase.log, [])
            mouseClick(findChild(d, "statusOption_planned"))
            tryVerify(() => testCase.answered)
            compare(testCase.log, ["planned|-"])
            compare(testCase.results, ["planned"])
        }

        // At 800 × 600 the options and the reason field are taller than the body: the body scrolls, and
        // nothing of it (the reason's text below the options) is drawn outside the dialog.
        function test_statusBodyScrollsWithinTheDialog() {
            const d = statusDialog({ appointmentStart: new Date(2026, 2, 10, 9, 0), appointmentStatus: "canceledByPatient",
                                     statusReason: "Krank, meldet sich für einen neuen Termin." })
            const body = findChild(d, "statusBody")
            verify(body.contentHeight > body.height, "taller than its body")
            waitForRendering(d)
            const image = grabImage(testCase)
            const card = d.card.mapToItem(testCase, 0, 0)
            let bright = 0
            for (let y = card.y + d.card.height + 2; y < Math.min(testCase.height, card.y + d.card.height + 40); ++y)
                for (let x = card.x + 8; x < card.x + d.card.width - 8; x += 2)
                    if (image.pixel(x, y).r > 0.8) ++bright
            compare(bright, 0, "no text below the dialog")
            body.contentY = body.contentHeight - body.height
            tryVerify(() => findChild(d, "reasonField").mapToItem(d.card, 0, 0).y < d.card.height)
        }

        function test_statusCancelSavesNothingAndBodyHeightClamps() {
            const d = statusDialog({ appointmentStart: new Date(2026, 2, 10, 9, 0), appointmentStatus: "completed",
                                     initialStatus: "didNotShowUp" })
            compare(d.selectedStatus, "didNotShowUp")
            compare(d.bodyHeight, 340)  // 600 − 260
            d.windowHeight = 300
            compare(d.bodyHeight, 160)
            d.windowHeight = 1200
            compare(d.bodyHeight, 560)
            mouseClick(d.cancelButton)
            tryVerify(() => testCase.answered)
            compare(testCase.log, [])
        }
    }
}
