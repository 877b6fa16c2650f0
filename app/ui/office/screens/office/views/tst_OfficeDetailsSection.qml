import QtQuick
import QtTest
import Halvex
import HalvexTest

// The practice's master data on the tab: the masonry by width, the read-only fields of the sample
// practice with their address line, editing only for the practice-settings right, the IK left out for a
// private practice, the bank and sender-domain tiles per status, and the picture tiles that upload only
// for the practice-settings right.
Item {
    id: root
    width: 1300
    height: 1400
    property var opened: []

    TestOffice { id: samples }
    Component { id: tabComponent; OfficeMasterDataTab { height: 1400 } }
    DialogLayer {}

    TestCase {
        name: "OfficeDetailsSection"
        when: windowShown

        function init() { root.opened = [] }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function open(kind, width) {
            const vm = samples.create(kind, root)
            const tab = createTemporaryObject(tabComponent, root, { width: width, viewModel: vm })
            waitForRendering(tab)
            return tab
        }
        function visibleField(tab, key) {
            const f = findChild(tab, "officeField_" + key)
            return f && f.visible ? f : null
        }

        function test_theSectionsStandInOneTwoOrThreeColumns_data() {
            return [
                { tag: "699", width: 699 + 32, columns: 1 },
                { tag: "700", width: 700 + 32, columns: 2 },
                { tag: "1099", width: 1099 + 32, columns: 2 },
                { tag: "1100", width: 1100 + 32, columns: 3 },
            ]
        }
        function test_theSectionsStandInOneTwoOrThreeColumns(data) {
            const tab = open("admin", data.width)
            const grid = findChild(tab, "officeDetailsGrid")
            compare(grid.columns, data.columns)
            // Four sections and the meetings, each in the column that was shortest.
            compare(grid.placements.length, 5)
            const used = new Set(grid.placements)
            compare(used.size, data.columns)
            const address = findChild(tab, "officeAddressSection")
            const contact = findChild(tab, "officeContactSection")
            if (data.columns === 1) compare(contact.x, address.x)
            else verify(contact.x > address.x)
        }

        function test_theReadOnlyBlockShowsTheRecordAndTheAddressLine() {
            const tab = open("admin", 1300)
            compare(findChild(tab, "officeAddressLine").text, "Parkstraße 12, 79098 Freiburg im Breisgau")
            compare(visibleField(tab, "name").text, "Physiotherapie am Stadtpark")
            compare(visibleField(tab, "invoiceIban").text, "DE89 3704 0044 0532 0130 00")
            verify(visibleField(tab, "name").readMode)
            // The edit fields of the address stand only on the edit screen.
            verify(!visibleField(tab, "zip"))
            verify(!visibleField(tab, "street"))
            compare(findChild(tab, "officeBrandSwatch").color, Qt.color("#C8553D"))
            verify(findChild(tab, "officeEditButton").visible)
        }

        function test_withoutThePracticeSettingsRightNothingOpensEditing() {
            const tab = open("receptionist", 1300)
            verify(!findChild(tab, "officeEditButton").visible)
            verify(!visibleField(tab, "name").canRequestEdit)
            verify(!findChild(tab, "officeBankConnect").visible)
            verify(!findChild(tab, "officeBankDisconnect").visible)
            verify(!findChild(tab, "officeEmailDomainConnect").visible)
            for (const label of ["Praxisbild", "Rechnungslogo"])
                compare(findChild(findChild(tab, "officePicture_" + label), "editableImage").action, null, label)
        }

        function test_thePictureTilesUploadForThePracticeSettingsRight() {
            const tab = open("admin", 1300)
            for (const label of ["Praxisbild", "Rechnungslogo"])
                compare(typeof findChild(findChild(tab, "officePicture_" + label), "editableImage").action, "function", label)
        }

        function test_theSenderDomainTilePerStatus_data() {
            return [
                { tag: "none", kind: "admin", label: "Nicht verbunden", color: "#c34a36", connect: true, hint: false, records: false, remove: false, domain: false },
                { tag: "pending", kind: "domain-pending", label: "Wird verbunden", color: "#008ea8", connect: false, hint: true, records: false, remove: true, domain: false },
                { tag: "pending with records", kind: "domain-records", label: "Wird verbunden", color: "#008ea8", connect: false, hint: true, records: true, remove: true, domain: false },
                { tag: "error", kind: "domain-error", label: "Fehler", color: "#c34a36", connect: false, hint: true, records: false, remove: true, domain: false },
                { tag: "connected", kind: "domain-connected", label: "Verbunden", color: "#318843", connect: false, hint: false, records: false, remove: true, domain: true },
            ]
        }
        function test_theSenderDomainTilePerStatus(data) {
            const tab = open(data.kind, 1300)
            const pill = findChild(tab, "officeEmailDomainPill")
            tryCompare(pill, "label", data.label)
            compare(pill.color, Qt.color(data.color))
            compare(findChild(tab, "officeEmailDomainConnect").visible, data.connect)
            compare(findChild(tab, "officeEmailDomainHint").visible, data.hint)
            tryCompare(findChild(tab, "officeEmailDomainRecords"), "visible", data.records)
            compare(findChild(tab, "officeEmailDomainRemove").visible, data.remove)
            compare(findChild(tab, "officeEmailDomainName").visible, data.domain)
        }

        function test_aFreeMailAddressIsRefusedWithTheDialog() {
            const tab = open("domain-freemail", 1300)
            tab.viewModel.attachContext(tab)
            mouseClick(findChild(tab, "officeEmailDomainConnect"))
            tryCompare(DialogHost, "openCount", 1)
            const view = findChild(findChild(root, "dialogLayer"), "dialogAlert")
            compare(view.title, "Eigene Domain nötig")
            verify(view.message.indexOf("nicht mit Adressen wie Gmail, Outlook, GMX oder Web.de") > 0)
        }

        function test_aPrivatePracticeHasNoIkField() {
            verify(visibleField(open("admin", 1300), "ik"))
            verify(!visibleField(open("private", 1300), "ik"))
        }

        function test_theBankTilePerStatus_data() {
            return [
                { tag: "none", kind: "admin", label: "Nicht verbunden", color: "#c34a36", connect: true },
                { tag: "pending", kind: "bank-pending", label: "Wird verbunden", color: "#008ea8", connect: true },
                { tag: "error", kind: "bank-error", label: "Fehler", color: "#c34a36", connect: true },
                { tag: "connected", kind: "bank-connected", label: "Verbunden", color: "#318843", connect: false },
            ]
        }
        function test_theBankTilePerStatus(data) {
            const tab = open(data.kind, 1300)
            const pill = findChild(tab, "officeBankPill")
            compare(pill.label, data.label)
            compare(pill.color, Qt.color(data.color))
            compare(findChild(tab, "officeBankConnect").visible, data.connect)
            compare(findChild(tab, "officeBankDisconnect").visible, !data.connect)
        }
    }
}
