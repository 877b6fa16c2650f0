import QtQuick
import QtTest
import Halvex
import HalvexTest

// "Praxis bearbeiten" over the sample practice: the editable block with the name focused, the checks
// before saving, the guard of unsaved edits on "Abbrechen" and Esc with its discard dialog, and the
// tiles that only show their status here.
Item {
    id: root
    width: 1200
    height: 900
    property int popped: 0

    TestOffice { id: samples }
    Item {
        id: stack
        anchors.fill: parent
        function back() { root.popped++ }
    }
    Component { id: screenComponent; OfficeDetailScreen { anchors.fill: parent } }
    DialogLayer {}

    TestCase {
        name: "OfficeDetailScreen"
        when: windowShown

        function init() {
            root.popped = 0
            ToastOverlayModel.clear()
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function toastTitles() {
            const out = []
            for (let i = 0; i < ToastOverlayModel.count; ++i)
                out.push(ToastOverlayModel.data(ToastOverlayModel.index(i, 0), Qt.UserRole + 2))
            return out
        }
        function topView() {
            const layer = findChild(root, "dialogLayer")
            for (let i = layer.children.length - 1; i >= 0; --i)
                if (layer.children[i].visible) return layer.children[i].contentHolder.children[0]
            return null
        }
        function findButton(item, label) {
            let found = null
            const walk = it => {
                if (!it || found) return
                if (it.visible && it.label === label && typeof it.pressAction !== "undefined") { found = it; return }
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return found
        }
        function press(item, label) {
            const b = findButton(item, label)
            verify(b, "button " + label)
            mouseClick(b)
        }
        function field(screen, key) {
            const f = findChild(screen, "officeField_" + key)
            return f && f.visible ? f : null
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, stack, { model: samples.detail(kind, root) })
            waitForRendering(screen)
            return screen
        }

        function test_theBlockIsEditableWithTheNameFocused() {
            const screen = open("admin")
            for (const key of ["name", "zip", "city", "street", "houseNumber", "ik", "brandColor", "invoiceIban"]) {
                verify(field(screen, key), key)
                verify(!field(screen, key).readMode, key)
            }
            verify(!findChild(screen, "officeAddressLine").visible)
            tryVerify(() => field(screen, "name").inputHasFocus)
            // The swatch follows the typing.
            screen.model.form.fields.brandColor.text = "#C34A36"
            compare(findChild(screen, "officeBrandSwatch").color, Qt.color("#C34A36"))
            compare(findButton(screen, "Speichern") !== null, true)
        }

        function test_aReceptionistOnlyReads() {
            const screen = open("receptionist")
            verify(field(screen, "name").readMode)
            compare(findButton(screen, "Speichern"), null)
        }

        function test_bothTilesWithoutButtonsAndThePicturesPickable() {
            const screen = open("domain-connected")
            compare(findChild(screen, "officeEmailDomainPill").label, "Verbunden")
            compare(findChild(screen, "officeEmailDomainName").text, "Absender-Domain: physio-stadtpark.de")
            for (const name of ["officeEmailDomainConnect", "officeEmailDomainRemove", "officeEmailDomainRecords",
                                "officeEmailDomainHint", "officeBankConnect", "officeBankDisconnect"])
                verify(!findChild(screen, name).visible, name)
            const tile = findChild(findChild(screen, "officePicture_Rechnungslogo"), "editableImage")
            compare(typeof tile.action, "function")
            // Without an uploader the tile says it failed.
            mouseClick(tile)
            tryVerify(() => toastTitles().indexOf("Logo konnte nicht hochgeladen werden.") >= 0)
        }

        function test_aRefusedFieldKeepsTheScreenWithItsMessageUnderTheField_data() {
            return [
                { tag: "name", key: "name", text: " ", toast: "Bitte gib einen Praxisnamen ein." },
                { tag: "colour", key: "brandColor", text: "#FFF", toast: "Bitte einen gültigen HEX-Code wie #088177 eingeben." },
                { tag: "ik", key: "ik", text: "46081234", toast: "Das Institutionskennzeichen (IK) muss aus genau 9 Ziffern bestehen." },
                { tag: "iban", key: "invoiceIban", text: "DE89 3704 0044 0532 0130 01", toast: "Bitte eine gültige IBAN eingeben." },
                { tag: "postcode", key: "zip", text: "7909A8", toast: "Bitte eine gültige Postleitzahl (5 Ziffern) eingeben." },
                { tag: "phone", key: "phoneNumber", text: "abc", toast: "Bitte eine gültige Telefonnummer eingeben." },
            ]
        }
        function test_aRefusedFieldKeepsTheScreenWithItsMessageUnderTheField(data) {
            const screen = open("admin")
            screen.model.form.fields[data.key].text = data.text
            press(screen, "Speichern")
            const field = findChild(screen, "officeField_" + data.key)
            tryCompare(field, "errorText", data.toast)
            wait(50)
            compare(toastTitles().indexOf(data.toast), -1)
            compare(root.popped, 0)
            // Pressing again shows the same message once, still no toast; the field's edit clears it.
            press(screen, "Speichern")
            wait(50)
            compare(toastTitles().indexOf(data.toast), -1)
            screen.model.form.fields[data.key].text = data.text + "1"
            compare(field.errorText, "")
        }

        // A refused field's message takes a line kept free under it: every field stays where the pointer
        // was aimed at it (the IK's message does not push "IBAN" down to where "Bank" was).
        function test_aMessageMovesNoField_data() {
            return [{ tag: "800x600", w: 800, h: 600 }, { tag: "1200x900", w: 1200, h: 900 }, { tag: "1600x1000", w: 1600, h: 1000 }]
        }
        function test_aMessageMovesNoField(data) {
            root.width = data.w
            root.height = data.h
            const screen = open("admin")
            const keys = ["name", "zip", "city", "street", "houseNumber", "phoneNumber", "email", "website",
                          "invoiceOwnerName", "invoiceTaxNumber", "invoiceBankName", "invoiceIban", "invoiceBic", "ik",
                          "brandColor"]
            // Within the scrolled body: a refused field is scrolled to.
            const grid = findChild(screen, "officeDetailsGrid")
            const places = () => keys.map(k => {
                const f = field(screen, k)
                const p = f.mapToItem(grid, 0, 0)
                return k + "@" + Math.round(p.x) + "," + Math.round(p.y)
            })
            wait(0)
            const before = places()
            const refused = [{ key: "ik", text: "46081234" }, { key: "zip", text: "7909A8" }, { key: "name", text: " " },
                             { key: "phoneNumber", text: "abc" }, { key: "email", text: "info@physio" },
                             { key: "brandColor", text: "#FFF" }, { key: "invoiceIban", text: "DE00 1234" },
                             { key: "invoiceBic", text: "GENO" }]
            for (const bad of refused) {
                screen.model.form.fields[bad.key].text = bad.text
                press(screen, "Speichern")
                tryVerify(() => field(screen, bad.key).errorText !== "", 5000, bad.key)
                waitForRendering(screen)
                compare(places(), before, bad.key)
            }
            root.width = 1200
            root.height = 900
        }

        function test_storedBadValuesDoNotBlockSavingOtherFields() {
            const screen = open("unchecked")
            screen.model.form.fields.city.text = "Freiburg"
            press(screen, "Speichern")
            tryCompare(root, "popped", 1)
            verify(toastTitles().indexOf("Praxis erfolgreich gespeichert.") >= 0)
        }

        function test_savingClosesTheScreen() {
            const screen = open("admin")
            screen.model.form.fields.city.text = "Freiburg"
            press(screen, "Speichern")
            tryCompare(root, "popped", 1)
            verify(toastTitles().indexOf("Praxis erfolgreich gespeichert.") >= 0)
        }

        function test_unsavedEditsAskBeforeLeaving_data() {
            return [
                { tag: "cancel", viaEsc: false },
                { tag: "esc", viaEsc: true },
            ]
        }
        function test_unsavedEditsAskBeforeLeaving(data) {
            const leave = screen => {
                if (data.viaEsc) {
                    screen.forceActiveFocus()
                    keyClick(Qt.Key_Escape)
                } else {
                    press(screen, "Abbrechen")
                }
            }
            // Without edits (also trailing blanks only) the screen closes at once.
            const screen = open("admin")
            screen.model.form.fields.name.text = "Physiotherapie am Stadtpark  "
            leave(screen)
            tryCompare(root, "popped", 1)
            compare(DialogHost.openCount, 0)

            screen.model.form.fields.name.text = "Physio am Stadtpark"
            leave(screen)
            tryCompare(DialogHost, "openCount", 1)
            press(topView(), "Abbrechen")
            tryCompare(DialogHost, "openCount", 0)
            compare(root.popped, 1)
            compare(screen.model.form.fields.name.text, "Physio am Stadtpark")

            leave(screen)
            tryCompare(DialogHost, "openCount", 1)
            press(topView(), "Verwerfen")
            tryCompare(root, "popped", 2)
        }
    }
}
