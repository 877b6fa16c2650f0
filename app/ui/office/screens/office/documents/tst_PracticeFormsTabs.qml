import QtQuick
import QtTest
import Halvex
import HalvexTest

// The practice's "Dokumente" over the sample practice: three tabs (one in portrait, rebuilt from the
// first on turning), the print templates newest first with the delete question, the cards of the texts
// patients sign, and no upload, delete or edit without the practice-settings right.
Item {
    id: root
    width: 1200
    height: 800

    TestOffice { id: samples }
    Component {
        id: tabsComponent
        PracticeFormsTabs { anchors.fill: parent }
    }
    DialogLayer {}

    TestCase {
        name: "PracticeFormsTabs"
        when: windowShown

        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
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
        function open(role) {
            const vm = samples.create("admin", root)
            samples.setAccess(vm, role)
            const tabs = createTemporaryObject(tabsComponent, root, { viewModel: vm })
            waitForRendering(tabs)
            return tabs
        }
        function selection(tabs) { return findChild(tabs, "practiceFormsLayout").tabSelection }

        function test_portraitShowsOnlyTheAnamnesisFormsAndTurningStartsAtTheFirstTab() {
            const tabs = open("admin")
            compare(tabs.tabList.map(t => t.label), ["Druckvorlagen", "Einwilligungen", "Anamnesebögen"])
            selection(tabs).select(2)
            tabs.landscape = false
            compare(tabs.tabList.map(t => t.label), ["Anamnesebögen"])
            tabs.landscape = true
            tryCompare(tabs.tabKeys, "length", 3)
            compare(selection(tabs).index, 0)
        }

        function test_printTemplatesNewestFirstAndDeleteAsks() {
            const tabs = open("admin")
            const rows = findChild(tabs, "generalDocumentsSection").rows
            compare(rows.map(r => r.title), ["Hausordnung der Praxis", "Anmeldebogen"])
            verify(findChild(tabs, "documentUpload").visible)
            const row = findChild(tabs, "generalDocument_Anmeldebogen")
            mouseMove(row, row.width - 20, row.height / 2)
            mouseClick(row, row.width - 28, row.height / 2)
            tryCompare(DialogHost, "openCount", 1)
            const alert = all(root, "dialogAlert").pop()
            compare(alert.title, "Dokument löschen")
            compare(alert.message, "Dokument \"Anmeldebogen\" wirklich löschen?")
        }

        function test_theCardsTellOwnTextAndEditOnlyWithTheRight_data() {
            return [
                { tag: "admin", role: "admin", edit: true },
                { tag: "receptionist", role: "receptionist", edit: false },
            ]
        }
        function test_theCardsTellOwnTextAndEditOnlyWithTheRight(data) {
            const tabs = open(data.role)
            selection(tabs).select(1)
            waitForRendering(tabs)
            const privacy = findChild(tabs, "documentCard_datenschutz")
            const consent = findChild(tabs, "documentCard_einwilligung")
            compare([privacy.title, privacy.subtitle], ["Datenschutzerklärung", "Standardtext"])
            compare([consent.title, consent.subtitle], ["Einwilligungserklärung", "Eigener Text"])
            compare(all(tabs, "documentCardEdit").length, data.edit ? 2 : 0)
            compare(findChild(tabs, "documentUpload").visible, data.edit)
            const row = findChild(tabs, "generalDocument_Anmeldebogen")
            mouseMove(row, row.width - 20, row.height / 2)
            mouseClick(row, row.width - 28, row.height / 2)
            wait(50)
            compare(DialogHost.openCount, data.edit ? 1 : 0)
        }
    }
}
