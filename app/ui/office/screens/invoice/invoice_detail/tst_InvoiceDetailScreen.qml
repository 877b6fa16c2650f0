import QtQuick
import QtTest
import Halvex
import HalvexSamples

// The invoice page: which sections and bar actions each state shows, the labels and their rules, the
// title block, columns and background, the hints, reconciliation, lines, patient, timeline and linked
// receipts, and the flows of the bar (resend question, manual payment, the assign dialog with the
// partial-payment question) and of the sections (refund, unassign).
Item {
    id: root
    width: 1232
    height: 900

    Component { id: samplesComponent; SampleInvoiceDetail {} }
    property SampleInvoiceDetail samples: null
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component { id: screenComponent; InvoiceDetailScreen { anchors.fill: parent; navigator: nav; windowWidth: 1300 } }
    DialogLayer {}

    TestCase {
        name: "InvoiceDetailScreen"
        when: windowShown

        function init() {
            nav.pops = 0
            root.width = 1232
            root.samples = createTemporaryObject(samplesComponent, root)
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function find(item, name) {
            if (!item) return null
            if (item.objectName === name && item.visible) return item
            for (let i = 0; i < item.children.length; ++i) {
                const r = find(item.children[i], name)
                if (r) return r
            }
            return null
        }
        function findAll(item, name, out) {
            if (item.objectName === name && item.visible) out.push(item)
            for (let i = 0; i < item.children.length; ++i) findAll(item.children[i], name, out)
            return out
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, root)
            root.samples.fill(screen.model, kind)
            waitForRendering(screen)
            return screen
        }
        function shownSections(screen) {
            const grid = find(screen, "invoiceGrid")
            const out = []
            for (let i = 0; i < grid.children.length; ++i)
                if (grid.children[i].visible) out.push(grid.children[i].objectName)
            return out
        }
        // The labels of the shown bar actions, left to right.
        function barLabels(screen) {
            const p = screen.page
            return [p.action1Label, p.action2Label, p.action3Label, p.action4Label].filter(l => l !== "")
        }
        function topDialog() {
            const views = []
            tryVerify(() => DialogHost.openCount > 0)
            return find(root, "dialogAlert")
        }

        function test_sectionsAndBarByState_data() {
            const all = ["Drucken", "Erneut senden", "PDF herunterladen", "Manuell als bezahlt markieren"]
            const noManual = ["Drucken", "Erneut senden", "PDF herunterladen"]
            const quiet = ["Drucken", "PDF herunterladen"]
            const base = ["invoiceInfoSection", "patientSection", "positionsSection", "timelineSection"]
            return [
                { tag: "open", kind: "open", sections: ["hintsSection"].concat(base, ["adminSection"]), bar: all, primary: "Transaktion zuweisen" },
                { tag: "no bank account", kind: "disconnected", sections: ["hintsSection"].concat(base, ["adminSection"]), bar: all, primary: "Schließen" },
                { tag: "underpaid", kind: "underpaid", sections: ["reconciliationSection"].concat(base, ["linkedTransactionsSection", "adminSection"]), bar: all, primary: "Transaktion zuweisen" },
                { tag: "underpaid, import failed", kind: "failed", sections: ["hintsSection", "reconciliationSection"].concat(base, ["linkedTransactionsSection", "adminSection"]), bar: all, primary: "Transaktion zuweisen" },
                { tag: "overpaid", kind: "overpaid", sections: ["reconciliationSection"].concat(base, ["linkedTransactionsSection", "adminSection"]), bar: noManual, primary: "Schließen" },
                { tag: "covered, not yet paid", kind: "covered", sections: ["hintsSection"].concat(base, ["linkedTransactionsSection", "adminSection"]), bar: all, primary: "Schließen" },
                { tag: "paid", kind: "paid", sections: base.concat(["linkedTransactionsSection", "adminSection"]), bar: ["Drucken", "Erneut senden", "PDF herunterladen", "Bereits bezahlt"], primary: "Schließen" },
                { tag: "read-only", kind: "readonly", sections: ["hintsSection"].concat(base, ["linkedTransactionsSection"]), bar: quiet, primary: "Schließen" },
                { tag: "cancelled", kind: "cancelled", sections: ["hintsSection"].concat(base, ["adminSection"]), bar: quiet, primary: "Schließen" },
                { tag: "storno", kind: "storno", sections: ["hintsSection"].concat(base, ["adminSection"]), bar: quiet, primary: "Schließen" }
            ]
        }
        function test_sectionsAndBarByState(data) {
            const screen = open(data.kind)
            tryCompare(screen.page, "primaryActionLabel", data.primary)
            compare(shownSections(screen), data.sections)
            compare(barLabels(screen), data.bar)
            // "Bereits bezahlt" is shown disabled; every other manual payment label can be pressed.
            compare(screen.page.action4 !== null, data.bar.indexOf("Manuell als bezahlt markieren") >= 0)
        }

        function test_whileLoadingOnlyTheRingAndClosing() {
            const screen = open("loading")
            compare(screen.page.title, "Rechnung")
            verify(find(screen, "invoiceLoading") !== null)
            verify(!find(screen, "invoiceGrid"))
            verify(!find(screen, "invoiceStatusPill"))
            compare(barLabels(screen), ["Manuell als bezahlt markieren"])
            compare(screen.page.action4, null)
            compare(screen.page.primaryActionLabel, "Schließen")
            screen.page.primaryAction()
            compare(nav.pops, 1)
            root.samples.deliver()
            tryVerify(() => find(screen, "invoiceGrid") !== null)
            compare(screen.page.title, "Rechnung - Warten auf Geldeingang")
            compare(screen.page.primaryActionLabel, "Transaktion zuweisen")
        }

        function test_titleBlockPillBackgroundAndColumns() {
            let screen = open("overdue")
            const pill = find(screen, "invoiceStatusPill")
            compare(find(screen, "invoiceTitle").text, "Rechnung - Warten auf Geldeingang")
            compare(pill.label, "Überfällig")
            // The red of the invoice area is drawn in the theme's error colour.
            verify(Qt.colorEqual(pill.color, ThemeHelpers.error))
            verify(pill.tooltip !== "")
            compare(screen.page.backgroundImage, "assets/images/background/waiting_for_money.webp")
            compare(screen.page.breadcrumbId, "invoice_5120")
            const grid = find(screen, "invoiceGrid")
            // The body is the page less 16 on each side.
            for (const c of [[1132, 3], [1131, 2], [732, 2], [731, 1], [1232, 3]]) {
                root.width = c[0]
                tryCompare(grid, "columns", c[1])
            }
            screen = open("open")
            verify(Qt.colorEqual(find(screen, "invoiceStatusPill").color, "#318843"))
            screen = open("paid")
            compare(screen.page.backgroundImage, "assets/images/background/invoice_paid.webp")
        }

        function test_manualPaymentLabelByWindowWidthAndSaving() {
            const screen = open("open")
            screen.windowWidth = 1249
            compare(screen.page.action4Label, "Manuell bezahlt")
            screen.windowWidth = 1250
            compare(screen.page.action4Label, "Manuell als bezahlt markieren")
        }

        function test_resendFollowsTheMessagingSwitch() {
            const screen = open("open")
            verify(screen.page.action2 !== null)
            compare(screen.page.action2Hint, "")
            root.samples.setMessaging(false)
            compare(screen.page.action2Label, "Erneut senden")
            compare(screen.page.action2, null)
            compare(screen.page.action2Hint, "Der Nachrichtenversand ist deaktiviert — es würde nichts zugestellt. Wieder einschalten unter Nachrichten → Einstellungen.")
            // The bar's button carries the hint as the tooltip of its disabled wrapper.
            const button = find(screen, "actionButton2") || find(screen, "actionIcon2")
            verify(button !== null)
            const wrapper = button.hintWrapper !== undefined ? button.hintWrapper : button
            verify(wrapper.tooltipVisible)
            compare(wrapper.message, screen.page.action2Hint)
            root.samples.setMessaging(true)
            verify(screen.page.action2 !== null)
            compare(screen.page.action2Hint, "")
        }

        function test_theResendQuestionSendsOnlyOnConfirm() {
            const screen = open("open")
            screen.page.action2()
            let alert = topDialog()
            compare(alert.title, "Rechnung erneut senden")
            compare(alert.message, "Soll dem Patienten die Rechnung jetzt (erneut) per E-Mail gesendet werden?")
            compare(alert.maximumWidth, 380)
            compare(alert.cancelLabel, "Abbrechen")
            compare(alert.confirmLabel, "Senden")
            alert.cancel()
            tryCompare(DialogHost, "openCount", 0)
            screen.page.action2()
            topDialog()
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            wait(50)
            compare(root.samples.toasts, [])
            screen.page.action2()
            topDialog().confirm()
            // The sample practice has no stored document: the view model's own failure toast.
            tryCompare(root.samples, "toasts", ["error: Rechnung konnte nicht versendet werden."])
        }

        function test_manualPaymentClosesThePageOnlyWhenMarked() {
            const screen = open("open")
            // Dismissed: nothing marked.
            screen.page.action4()
            tryVerify(() => find(root, "manualPaymentReasonDialog") !== null)
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            compare(root.samples.writes, [])

            // Refused: the page stays.
            root.samples.writesSucceed = false
            screen.page.action4()
            tryVerify(() => find(root, "manualPaymentReasonDialog") !== null)
            let dialog = find(root, "manualPaymentReasonDialog")
            dialog.selectSuggestion("Bar bezahlt")
            dialog.confirmReason()
            tryCompare(root.samples, "writes", ["mark_invoices_paid"])
            tryCompare(DialogHost, "openCount", 0)
            wait(50)
            compare(nav.pops, 0)

            // Marked while the write runs: "Speichert..." disabled, then the page closes.
            root.samples.writesSucceed = true
            root.samples.holdWrites = true
            screen.page.action4()
            tryVerify(() => find(root, "manualPaymentReasonDialog") !== null)
            dialog = find(root, "manualPaymentReasonDialog")
            dialog.selectSuggestion("Mit Karte bezahlt")
            dialog.confirmReason()
            tryCompare(root.samples, "writes", ["mark_invoices_paid", "mark_invoices_paid"])
            compare(screen.page.action4Label, "Speichert...")
            compare(screen.page.action4, null)
            root.samples.release()
            tryCompare(nav, "pops", 1)
        }

        function test_aCoveringReceiptClosesTheAssignDialog() {
            const screen = open("open")
            screen.page.primaryAction()
            tryVerify(() => find(root, "assignInvoiceDialog") !== null)
            const d = find(root, "assignInvoiceDialog")
            compare(d.title, "Transaktion zuweisen")
            const table = d.tableItem
            compare(table.rows.map(r => r.id), [9001, 9002, 9003])
            compare(table.rows.map(r => r.amountText), ["187,50 €", "80,00 €", "45,00 €"])
            // The dialog's table has no unassign column.
            compare(find(table, "receiptHeader").columns.length, 4)
            find(table, "receipt_9001").tapAction()
            tryCompare(root.samples, "writes", ["assign:9001"])
            tryCompare(DialogHost, "openCount", 0)
            compare(nav.pops, 0)
        }

        function test_aPartialReceiptAsksAndKeepsTheDialogOpen() {
            const screen = open("open")
            screen.openAssignTransaction()
            tryVerify(() => find(root, "assignInvoiceDialog") !== null)
            const d = find(root, "assignInvoiceDialog")
            // Nothing assigned yet: no notice above the search.
            compare(find(d, "assignInvoiceNotice"), null)

            // "Abbrechen" and dismissing assign nothing.
            find(d.tableItem, "receipt_9002").tapAction()
            tryCompare(DialogHost, "openCount", 2)
            let alert = find(root, "dialogAlert")
            compare(alert.title, "Beträge stimmen nicht überein")
            compare(alert.message, "Der Kontoeingang (80,00 €) deckt die Rechnung nicht vollständig. Es fehlen noch 107,50 €. "
                    + "Die Rechnung bleibt offen — du kannst weitere Kontoeingänge zuordnen, bis der Betrag stimmt.")
            compare([alert.cancelLabel, alert.extraLabel, alert.confirmLabel], ["Abbrechen", "Nur zuweisen", "Zuweisen + Patient benachrichtigen"])
            alert.cancel()
            tryCompare(DialogHost, "openCount", 1)
            find(d.tableItem, "receipt_9002").tapAction()
            tryCompare(DialogHost, "openCount", 2)
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 1)
            wait(50)
            compare(root.samples.writes, [])

            // "Nur zuweisen": assigned, no notice, the dialog stays and follows the receipts.
            find(d.tableItem, "receipt_9002").tapAction()
            tryCompare(DialogHost, "openCount", 2)
            find(root, "dialogAlert").extra()
            tryCompare(root.samples, "writes", ["assign:9002"])
            wait(50)
            compare(DialogHost.openCount, 1)
            tryCompare(d.tableItem.rows, "length", 2)
            // The dialog says why it stays open.
            tryVerify(() => find(d, "assignInvoiceNotice") !== null)
            compare(find(d, "assignInvoiceNotice").text,
                    "Zugeordnet: 80,00 € von 187,50 €. Es fehlen noch 107,50 € — weitere Kontoeingänge zuordnen oder „Schließen“.")

            // With the notice: what is missing after this receipt (187,50 − 80 − 45).
            find(d.tableItem, "receipt_9003").tapAction()
            tryCompare(DialogHost, "openCount", 2)
            alert = find(root, "dialogAlert")
            verify(alert.message.indexOf("Es fehlen noch 62,50 €.") > 0)
            alert.confirm()
            tryCompare(root.samples, "writes", ["assign:9002", "assign:9003", "send_partial_payment_notice"])
            compare(DialogHost.openCount, 1)
            compare(nav.pops, 0)
        }

        function test_hintsCountTheirWarnings() {
            let screen = open("open")
            let hints = find(screen, "hintsSection")
            compare(hints.counter, 0)
            verify(Qt.colorEqual(hints.color, "transparent"))
            verify(find(hints, "statusHintRow") !== null)
            verify(!find(hints, "bankHintRow"))
            verify(!find(hints, "lawyerFileButton"))

            screen = open("overdue")
            hints = find(screen, "hintsSection")
            compare(hints.counter, 1)
            verify(Qt.colorEqual(hints.color, ThemeHelpers.primaryContainer))
            verify(Qt.colorEqual(find(hints, "statusHintDot").color, ThemeHelpers.error))
            find(hints, "lawyerFileButton").pressAction()
            tryCompare(root.samples, "toasts", ["error: Anwalts-Export fehlgeschlagen."])

            screen = open("stale")
            hints = find(screen, "hintsSection")
            compare(hints.counter, 2)
            verify(find(hints, "statusHintRow") !== null)
            verify(find(hints, "bankHintText").text.startsWith("Der letzte Abruf der Kontodaten ist mehr als 24 Stunden her. Eingegangene Zahlungen sind eventuell noch nicht zugeordnet. Letzter erfolgreicher Abruf: "))
            compare(find(hints, "fetchBankDataButton").label, "Kontodaten abrufen")

            screen = open("failed")
            hints = find(screen, "hintsSection")
            verify(!find(hints, "statusHintRow"))
            verify(find(hints, "bankHintText").text.startsWith("Der letzte Konto-Import ist fehlgeschlagen."))
        }

        function test_reconciliationOfAnOverpayment() {
            const screen = open("overpaid")
            const r = find(screen, "reconciliationSection")
            compare(r.counter, 1)
            compare(find(r, "calloutTitle").text, "Rücküberweisung nötig")
            verify(find(r, "calloutText").text.startsWith("Der Patient hat 20,00 € zu viel gezahlt."))
            compare(find(r, "reconciliationValue1").text, "100,00 €")
            compare(find(r, "reconciliationValue2").text, "120,00 €")
            compare(find(r, "reconciliationLabel3").text, "Überzahlung")
            compare(find(r, "reconciliationPill").label, "+20,00 €")
            find(r, "refundButton").pressAction()
            const alert = topDialog()
            compare(alert.title, "Rücküberweisung bestätigen")
            compare(alert.message, "Wurde der überzahlte Betrag von 20,00 € sicher bereits an den Patienten zurücküberwiesen? Es wird dann eine Rücküberweisung erfasst, sodass der Betrag der Rechnung genau aufgeht.")
            compare(alert.confirmLabel, "Ja, zurücküberwiesen")
            alert.cancel()
            tryCompare(DialogHost, "openCount", 0)
            wait(50)
            compare(root.samples.toasts, [])
            find(r, "refundButton").pressAction()
            topDialog().confirm()
            // The sample has no entity service: the view model's failure shows it was asked.
            tryCompare(root.samples, "toasts", ["error: Rücküberweisung konnte nicht erfasst werden."])
        }

        function test_reconciliationOfAnUnderpayment() {
            let screen = open("underpaid")
            let r = find(screen, "reconciliationSection")
            compare(r.counter, 0)
            compare(find(r, "calloutTitle").text, "Warten auf Restzahlung")
            compare(find(r, "calloutText").text, "Der Patient hat 107,50 € zu wenig gezahlt. Es wird noch auf den Restbetrag gewartet.")
            compare(find(r, "reconciliationLabel3").text, "Noch offen")
            // The minus sign, not the hyphen of the table amounts.
            compare(find(r, "reconciliationPill").label, "\u2212107,50 €")
            verify(!find(r, "refundButton"))
            screen = open("notified")
            r = find(screen, "reconciliationSection")
            verify(find(r, "calloutText").text.endsWith(" Der Patient wurde per E-Mail über die ausstehende Restzahlung informiert."))
        }

        function test_linesInvoiceDataAndTimeline() {
            const screen = open("overdue")
            const lines = find(screen, "positionsSection")
            compare(find(lines, "positionRow0").cells.map(c => c.text), ["Krankengymnastik", "6", "25,00 €", "150,00 €"])
            compare(find(lines, "positionRow1").cells.map(c => c.text), ["Manuelle Therapie", "3", "12,50 €", "37,50 €"])
            compare(find(lines, "positionsTotal").text, "187,50 €")
            compare(find(screen, "invoiceTotal").text, "187,50 €")
            compare(find(screen, "invoiceNumberField").text, "R2606-41")
            compare(find(screen, "invoiceDueField").label, "Zahlungsfrist bis")

            const events = findAll(find(screen, "timelineSection"), "timelineLabel", []).map(t => t.text)
            compare(events, ["Rechnung erstellt", "Rechnung verschickt (lena.wagner@example.de)",
                             "Erinnerung gesendet (lena.wagner@example.de)", "Mahnung gesendet (lena.wagner@example.de)", "Überfällig"])
            const dots = findAll(find(screen, "timelineSection"), "timelineDot", [])
            // The rim: 65 % towards white for the green, 30 % for the red.
            verify(Qt.colorEqual(dots[0].border.color, "#b7d5bd"))
            verify(Qt.colorEqual(dots[4].color, "#c34a36"))
            verify(Qt.colorEqual(dots[4].border.color, "#d58072"))
            compare(findAll(find(screen, "timelineSection"), "timelineLine", []).length, 4)
        }

        function test_patientAndPrescriptionRows_data() {
            return [
                { tag: "with prescription", kind: "open", openable: true, prescription: "Rezept", dated: true },
                { tag: "without date", kind: "undated", openable: true, prescription: "Rezept", subtitle: "Rezept ohne Datum" },
                { tag: "orphan", kind: "orphan", openable: true, prescription: "Termine ohne Rezept", subtitle: "" },
                { tag: "deleted patient", kind: "deleted", openable: false, prescription: "" }
            ]
        }
        function test_patientAndPrescriptionRows(data) {
            const screen = open(data.kind)
            const p = find(screen, "patientSection")
            compare(find(p, "patientName").text, "Lena Wagner")
            compare(find(p, "openPatientLine") !== null, data.openable)
            compare(find(p, "patientRow").clickable, data.openable)
            const row = find(p, "prescriptionRow")
            compare(row !== null, data.prescription !== "")
            if (!row) return
            compare(find(row, "prescriptionTitle").text, data.prescription)
            const subtitle = find(row, "prescriptionSubtitle")
            if (data.dated) verify(subtitle.text.startsWith("Rezept ") && subtitle.text !== "Rezept ohne Datum")
            else compare(subtitle ? subtitle.text : "", data.subtitle)
            compare(find(p, "appointmentsField").text, "6 von 6")
        }

        function test_linkedReceiptsAndTheUnassignRule() {
            let screen = open("covered")
            let linked = find(screen, "linkedTransactionsSection")
            // Assigned by hand: the button; matched by its number: an empty cell.
            verify(find(linked, "receipt_9002") !== null)
            compare(findAll(linked, "unassignCell", []).length, 1)
            compare(findAll(linked, "unassignPlaceholder", []).length, 1)
            const table = find(linked, "linkedReceiptTable")
            table.onRowDelete(table.rows.filter(r => r.id === 9002)[0])
            let alert = topDialog()
            compare(alert.title, "Zuordnung aufheben")
            compare(alert.confirmLabel, "Zuordnung aufheben")
            verify(alert.destructive)
            alert.cancel()
            tryCompare(DialogHost, "openCount", 0)
            compare(root.samples.writes, [])
            table.onRowDelete(table.rows.filter(r => r.id === 9002)[0])
            topDialog().confirm()
            tryCompare(root.samples, "writes", ["unassign:9002"])

            // Paid: no unassign column.
            screen = open("paid")
            linked = find(screen, "linkedTransactionsSection")
            compare(find(linked, "receiptHeader").columns.length, 4)
            // Read-only without receipts: the empty text.
            screen = open("readonly")
            compare(find(find(screen, "linkedTransactionsSection"), "emptyListMessage").text, "Keine zugeordneten Kontoeingänge.")
        }

        function test_administrationExplainsAndCancels() {
            let screen = open("open")
            let admin = find(screen, "adminSection")
            verify(find(admin, "cancellationExplanation").text.endsWith("Danach ist das Rezept wieder bearbeitbar und kann neu abgerechnet werden."))
            compare(find(admin, "cancelInvoiceButton").label, "Rechnung stornieren")
            screen = open("cancelled")
            admin = find(screen, "adminSection")
            compare(find(admin, "cancellationExplanation").text, "Diese Rechnung wurde storniert. Sie bleibt als Beleg stehen; der Betrag ist durch die Stornorechnung aufgehoben.")
            verify(!find(admin, "cancelInvoiceButton"))
        }
    }
}
