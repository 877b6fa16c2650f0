import QtQuick
import QtTest
import Halvex
import HalvexTest

// The invoice settings tab and its invoice number section over sample practice records: read and
// edit views, the bank rule of the switches, "Speichert…" while a save runs, a failed save keeping the
// typed values, a practice change while editing, and the counter's save rules.
Item {
    id: root
    width: 1400
    height: 1600

    TestInvoices { id: samples }

    property var calls: []
    property var numberCalls: []
    // The answer of the running save, once the test gives it.
    property var answer: null
    function pendingAnswer() { return { then: cb => { root.answer = cb } } }

    Component {
        id: tabComponent
        InvoiceAutoReminderSettingsTab {
            width: 1200
            height: 1500
            saveCallback: values => { root.calls = root.calls.concat([values]); return root.pendingAnswer() }
            invoiceNumberCallback: n => { root.numberCalls = root.numberCalls.concat([n]); return root.pendingAnswer() }
        }
    }

    TestCase {
        name: "InvoiceSettingsViews"
        when: windowShown

        function init() {
            root.calls = []
            root.numberCalls = []
            root.answer = null
        }
        function all(item, name) {
            const out = []
            const walk = it => {
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function find(item, name) { return all(item, name)[0] || null }
        function readValue(tab, name) { return find(find(tab, name), "readValue").text }
        function readDescription(tab, name) { return find(tab, name).description }
        function switchNamed(tab, title) { return find(tab, "switch_" + title) }
        // A click once the view has laid out what changed.
        function click(item) {
            verify(item !== null)
            waitForRendering(item.Window.contentItem || item)
            mouseClick(item)
        }

        function test_read_view_data() {
            const noBank = "Ohne verbundenes Bankkonto sieht halvex keinen Zahlungseingang. Zahlungserinnerungen und Mahnungen gehen deshalb nur manuell raus."
            return [
                { tag: "connected", kind: "connected", values: ["21 Tage", "10 Tage", "30 Tage", "5,00 €", "Automatisch", "Manuell"], description: "" },
                { tag: "demo practice without bank", kind: "noBank", values: ["21 Tage", "10 Tage", "30 Tage", "5,00 €", "Manuell", "Manuell"], description: noBank },
                // Switches never set read as off.
                { tag: "nothing set", kind: "defaults", values: ["14 Tage", "14 Tage", "30 Tage", "0,00 €", "Manuell", "Manuell"], description: "" },
            ]
        }
        function test_read_view(data) {
            const tab = createTemporaryObject(tabComponent, root, { office: samples.office(data.kind) })
            const names = ["readPaymentReminderDays", "readDunningAfterReminderDays", "readDunningDays", "readDunningFee",
                           "readAutoSendPaymentReminders", "readAutoSendDunning"]
            compare(names.map(n => readValue(tab, n)), data.values)
            compare(readDescription(tab, "readAutoSendPaymentReminders"), data.description)
            compare(readDescription(tab, "readAutoSendDunning"), data.description)
            compare(readDescription(tab, "readDunningAfterReminderDays"), "Tage nach der Zahlungserinnerung bis zur Mahnung.")
            verify(find(tab, "reminderEdit").interactive)
            verify(find(tab, "reminderEditView") === null)
        }

        function test_without_a_practice_record_nothing_can_be_edited() {
            const tab = createTemporaryObject(tabComponent, root)
            compare(readValue(tab, "readDunningFee"), "0,00 €")
            verify(!find(tab, "reminderEdit").interactive)
            verify(!find(tab, "invoiceNumberEdit").interactive)
            compare(find(tab, "invoiceNumberCounter").text, "1")
            verify(find(tab, "invoiceNumberExample").text.endsWith("-1"))
        }

        function test_switches_follow_the_bank() {
            const tab = createTemporaryObject(tabComponent, root, { office: samples.office("noBank") })
            click(find(tab, "reminderEdit"))
            tryVerify(() => find(tab, "reminderEditView") !== null)
            const reminders = switchNamed(tab, "Zahlungserinnerungen automatisch senden")
            verify(!reminders.interactive)
            verify(!reminders.value)
            verify(!switchNamed(tab, "Mahnungen automatisch senden").interactive)
            // Saving keeps the stored switches, not the ones shown off.
            click(find(tab, "settingsSave"))
            compare(root.calls.length, 1)
            compare(root.calls[0].autoSendPaymentReminders, true)
            compare(root.calls[0].autoSendDunning, false)

            const connected = createTemporaryObject(tabComponent, root, { office: samples.office("connected") })
            click(find(connected, "reminderEdit"))
            const dunning = switchNamed(connected, "Mahnungen automatisch senden")
            verify(dunning.interactive)
            verify(!dunning.value)
            click(dunning)
            verify(dunning.value)
            verify(connected.form.autoSendDunning)
        }

        function test_saving_shows_its_state_and_keeps_the_typed_values_when_it_fails() {
            const tab = createTemporaryObject(tabComponent, root, { office: samples.office("connected") })
            click(find(tab, "reminderEdit"))
            tab.form.dunningDays.text = ""
            tab.form.dunningFee.text = "1.000"
            tab.form.paymentReminderDays.text = "7"
            const save = find(tab, "settingsSave")
            click(save)
            compare(root.calls.length, 1)
            compare(root.calls[0].invoiceDunningAfterDays, 30)
            compare(root.calls[0].dunningFeeCents, 100000)
            compare(root.calls[0].paymentReminderAfterDays, 7)
            compare(save.label, "Speichert…")
            verify(!save.interactive)
            verify(!find(tab, "settingsCancel").interactive)
            // A second click while saving does nothing.
            click(save)
            compare(root.calls.length, 1)
            // Not stored: the edit view stays with what was typed.
            root.answer(false)
            compare(save.label, "Speichern")
            verify(find(tab, "reminderEditView") !== null)
            compare(tab.form.paymentReminderDays.text, "7")
            // Stored: the read view with the typed values.
            click(save)
            root.answer(true)
            tryVerify(() => find(tab, "reminderReadView") !== null)
            compare(readValue(tab, "readPaymentReminderDays"), "7 Tage")
            compare(readValue(tab, "readDunningFee"), "1.000 €")
        }

        function test_a_practice_change_while_editing_keeps_the_inputs() {
            const tab = createTemporaryObject(tabComponent, root, { office: samples.office("connected") })
            click(find(tab, "reminderEdit"))
            tab.form.paymentReminderDays.text = "9"
            tab.office = samples.office("defaults")
            compare(tab.form.paymentReminderDays.text, "9")
            click(find(tab, "settingsCancel"))
            tryVerify(() => find(tab, "reminderReadView") !== null)
            compare(readValue(tab, "readPaymentReminderDays"), "14 Tage")
            compare(root.calls.length, 0)
        }

        function test_the_counter_section() {
            const tab = createTemporaryObject(tabComponent, root, { office: samples.office("connected") })
            const section = tab.numberSection
            compare(find(section, "invoiceNumberCounter").text, "42")
            const now = new Date()
            const yymm = String(now.getFullYear() % 100).padStart(2, "0") + String(now.getMonth() + 1).padStart(2, "0")
            compare(find(section, "invoiceNumberExample").text, "Beispiel: R" + yymm + "-42")
            // An unchanged counter closes the edit view unsaved.
            click(find(section, "invoiceNumberEdit"))
            tryVerify(() => find(section, "invoiceNumberEditView") !== null)
            click(find(section, "settingsSave"))
            tryVerify(() => find(section, "invoiceNumberRead") !== null)
            // A smaller one, 0 or none is refused, and the field says why; the edit view stays.
            for (const c of [{ typed: "7", error: "Kleinere Werte als der aktuelle Stand (42) werden nicht übernommen." },
                             { typed: "0", error: "Die Rechnungsnummer muss mindestens 1 sein." },
                             { typed: "", error: "Die Rechnungsnummer muss mindestens 1 sein." }]) {
                click(find(section, "invoiceNumberEdit"))
                tryVerify(() => find(section, "invoiceNumberEditView") !== null)
                section.form.counter.text = c.typed
                click(find(section, "settingsSave"))
                verify(find(section, "invoiceNumberEditView") !== null)
                compare(find(section, "invoiceNumberField").errorText, c.error)
                click(find(section, "settingsCancel"))
                tryVerify(() => find(section, "invoiceNumberRead") !== null)
                compare(section.form.counter.text, "42")
            }
            compare(root.numberCalls.length, 0)
            click(find(section, "invoiceNumberEdit"))
            section.form.counter.text = "43"
            const save = find(section, "settingsSave")
            click(save)
            compare(root.numberCalls, [43])
            compare(save.label, "Speichert…")
            root.answer(false)
            verify(find(section, "invoiceNumberEditView") !== null)
            compare(section.form.counter.text, "43")
            click(save)
            root.answer(true)
            tryVerify(() => find(section, "invoiceNumberRead") !== null)
            // The stored counter until the practice record changes.
            compare(find(section, "invoiceNumberCounter").text, "42")
            tab.office = samples.office("connected", 43)
            compare(find(section, "invoiceNumberCounter").text, "43")
        }
    }
}
