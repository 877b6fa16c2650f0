import QtQuick
import QtTest
import Halvex

// The devices table's columns by the window's width (from 700 and 900 px), the rows' buttons, the
// invitation form's progress and empty note, and the rights matrix's boxes and reset button.
Item {
    id: top
    width: 1200
    height: 800

    Component { id: devices; DevicesSection { width: 1100 } }
    Component { id: invitations; InvitationsSection { width: 1100 } }
    Component { id: rights; RolePermissionsSection { width: 1100 } }

    readonly property var deviceSample: [
        { id: "1", label: "MacBook Pro", secondLine: "macOS · Version 3.4.1 · dieses Gerät", account: "k.weiss@praxis.de",
          lastSeen: "29.12.2026 13:00", statusLabel: "Aktiv", statusColor: "#318843", statusTooltip: "", own: true,
          canSignOut: false, canRemove: false },
        { id: "2", label: "iPad · iOS", secondLine: "", account: "Unbekanntes Konto", lastSeen: "01.11.2026 08:00",
          statusLabel: "Inaktiv", statusColor: "#008EA8", statusTooltip: "", own: false, canSignOut: true, canRemove: true }
    ]

    TestCase {
        name: "TeamSections"
        when: windowShown

        function test_deviceColumnsByWidth_data() {
            return [
                { tag: "699", width: 699, titles: ["Gerät", "Status", "", ""] },
                { tag: "700", width: 700, titles: ["Gerät", "Konto", "Status", "", ""] },
                { tag: "899", width: 899, titles: ["Gerät", "Konto", "Status", "", ""] },
                { tag: "900", width: 900, titles: ["Gerät", "Konto", "Zuletzt aktiv", "Status", "", ""] },
            ]
        }
        function test_deviceColumnsByWidth(data) {
            const s = createTemporaryObject(devices, top, { rows: top.deviceSample, screenWidth: data.width })
            waitForRendering(s)
            compare(findChild(s, "devicesHeader").shownColumns.map(c => c.title), data.titles)
            const body = findChild(findChild(s, "deviceRow_2"), "deviceBodyRow")
            compare(body.shownCells.length, data.titles.length)
        }

        function test_onlyOtherDevicesHaveButtons() {
            const s = createTemporaryObject(devices, top, { rows: top.deviceSample, screenWidth: 1000 })
            waitForRendering(s)
            const own = findChild(findChild(s, "deviceRow_1"), "deviceBodyRow").cells
            const other = findChild(findChild(s, "deviceRow_2"), "deviceBodyRow").cells
            verify(own[4].spacer && own[5].spacer)
            compare(other[4].tooltip, "Abmelden und Daten löschen")
            compare(other[5].tooltip, "Aus der Liste entfernen")
            compare(findChild(findChild(s, "deviceRow_2"), "deviceSecondLine").visible, false)
            compare(findChild(findChild(s, "deviceRow_1"), "deviceStatus").label, "Aktiv")
        }

        function test_emptyLists() {
            const d = createTemporaryObject(devices, top, { rows: [] })
            verify(findChild(d, "devicesEmpty").visible)
            verify(!findChild(d, "devicesHeader").visible)
            const i = createTemporaryObject(invitations, top, { rows: [] })
            verify(findChild(i, "invitationsEmpty").visible)
        }

        function test_theFormGivesWayToTheProgressWhileInviting() {
            const i = createTemporaryObject(invitations, top, { rows: [{ id: 4, email: "neu@praxis.de" }], inviting: true })
            waitForRendering(i)
            verify(findChild(i, "invitingIndicator").visible)
            verify(!findChild(i, "inviteForm").visible)
            verify(findChild(i, "invitationRow_4"))
            i.inviting = false
            verify(!findChild(i, "invitingIndicator").visible)
        }

        readonly property var rightsSample: [
            { key: "messages_tab", label: "Nachrichten", description: "…", receptionist: false, therapist: false },
            { key: "view_history", label: "Datensatz-Historie sehen", description: "…", receptionist: true, therapist: true }
        ]
        function test_rightsBoxesAndReset_data() {
            return [
                { tag: "admin with deviations", canManage: true, hasDeviations: true, interactive: true, reset: true },
                { tag: "admin with defaults", canManage: true, hasDeviations: false, interactive: true, reset: false },
                { tag: "not admin", canManage: false, hasDeviations: true, interactive: false, reset: false },
            ]
        }
        function test_rightsBoxesAndReset(data) {
            const s = createTemporaryObject(rights, top, { rows: rightsSample, canManage: data.canManage,
                                                           hasDeviations: data.hasDeviations })
            waitForRendering(s)
            const row = findChild(s, "permissionRow_view_history")
            const box = findChild(row, "permission_therapist")
            compare(box.checked, true)
            compare(findChild(findChild(s, "permissionRow_messages_tab"), "permission_receptionist").checked, false)
            compare(box.interactive, data.interactive)
            compare(findChild(s, "resetPermissionsButton").visible, data.reset)
        }
    }
}
