import QtQuick
import QtTest
import Halvex

// The users card: sorting by name (code units, umlauts after "z") and role, the first tap descending,
// and the row buttons that follow the editable rule of each row.
Item {
    id: top
    width: 1000
    height: 700

    Component {
        id: section
        UsersSection { width: 900 }
    }

    readonly property var sample: [
        { kind: "user", id: 1, name: "Anna Brandt", subtitle: "anna@praxis.de", initials: "AB", role: "admin", roleLabel: "Admin", hasPin: true, editable: false },
        { kind: "user", id: 2, name: "Özlem Kaya", subtitle: "Kein Zugang — Anmeldung nur per PIN", initials: "ÖK", role: "receptionist", roleLabel: "Empfang", hasPin: false, editable: true },
        { kind: "user", id: 3, name: "zora Ilić", subtitle: "", initials: "ZI", role: "receptionist", roleLabel: "Empfang", hasPin: true, editable: true },
        { kind: "therapist", id: 7, name: "Jana Ott", subtitle: "Anmeldung am Sperrbildschirm", initials: "J", role: "therapist", roleLabel: "Therapeut", hasPin: true, editable: false, ringColor: "#ff318843" }
    ]

    TestCase {
        name: "UsersSection"
        when: windowShown

        function names(s) { return s.sortedRows.map(r => r.name) }

        function test_sorting_data() {
            return [
                { tag: "unsorted", column: "", asc: false, expected: ["Anna Brandt", "Özlem Kaya", "zora Ilić", "Jana Ott"] },
                { tag: "name descending", column: "name", asc: false, expected: ["Özlem Kaya", "zora Ilić", "Jana Ott", "Anna Brandt"] },
                { tag: "name ascending", column: "name", asc: true, expected: ["Anna Brandt", "Jana Ott", "zora Ilić", "Özlem Kaya"] },
                { tag: "role ascending", column: "role", asc: true, expected: ["Admin", "Empfang", "Empfang", "Therapeut"] },
            ]
        }
        function test_sorting(data) {
            const s = createTemporaryObject(section, top, { rows: top.sample })
            s.sortColumn = data.column
            s.ascending = data.asc
            const got = data.column === "role" ? s.sortedRows.map(r => r.roleLabel) : names(s)
            compare(got, data.expected)
        }

        function test_firstTapOnAHeadingSortsDescending() {
            const s = createTemporaryObject(section, top, { rows: top.sample })
            waitForRendering(s)
            const header = findChild(s, "usersHeader")
            header.tap(0)
            compare(s.sortColumn, "name")
            compare(s.ascending, false)
            header.tap(0)
            compare(s.ascending, true)
            header.tap(1)
            compare(s.sortColumn, "role")
            compare(s.ascending, false)
        }

        function test_anEmptyListShowsTheNote() {
            const s = createTemporaryObject(section, top, { rows: [] })
            verify(findChild(s, "usersEmpty").visible)
            verify(!findChild(s, "usersHeader").visible)
        }

        function test_onlyEditableRowsOfferTheRoleDropDown() {
            const s = createTemporaryObject(section, top, { rows: top.sample })
            waitForRendering(s)
            const own = findChild(s, "userRow_user_1")
            const local = findChild(s, "userRow_user_2")
            const therapist = findChild(s, "userRow_therapist_7")
            verify(!findChild(own, "roleDropDown").visible)
            compare(findChild(own, "roleText").text, "Admin")
            verify(findChild(local, "roleDropDown").visible)
            compare(findChild(therapist, "roleText").text, "Therapeut")
        }

        // The picture dialog opens from a profile's avatar, only while the acting person manages users.
        function test_onlyProfileAvatarsOpenThePictureDialog_data() {
            return [
                { tag: "admin", canManage: true, profile: true, therapist: false },
                { tag: "not admin", canManage: false, profile: false, therapist: false },
            ]
        }
        function test_onlyProfileAvatarsOpenThePictureDialog(data) {
            const s = createTemporaryObject(section, top, { rows: top.sample, canManage: data.canManage })
            waitForRendering(s)
            compare(findChild(findChild(s, "userRow_user_2"), "userAvatarButton").enabled, data.profile)
            compare(findChild(findChild(s, "userRow_therapist_7"), "userAvatarButton").enabled, data.therapist)
            compare(findChild(s, "createLocalUserRow").visible, data.canManage)
            if (!data.canManage) return
            const dialog = s.openAvatarDialog(top.sample[1])
            verify(dialog.opened || dialog.visible)
            compare(dialog.title, "Özlem Kaya")
            verify(typeof dialog.generateAction === "function")
            compare(s.hexColor(Qt.rgba(1, 0.5, 0, 1)), "#ff8000")
            dialog.close()
        }

        // The creation row stays inside the card, its button as wide as its label needs.
        function test_theCreationRowFitsItsCard_data() {
            return [{ tag: "wide", width: 900 }, { tag: "narrow", width: 560 }]
        }
        function test_theCreationRowFitsItsCard(data) {
            const s = createTemporaryObject(section, top, { rows: top.sample, canManage: true, width: data.width })
            waitForRendering(s)
            const row = findChild(s, "createLocalUserRow")
            const button = findChild(s, "createLocalUserButton")
            verify(row.visible)
            const right = button.hintWrapper.mapToItem(row, button.hintWrapper.width, 0).x
            verify(right <= row.width + 0.5, "button ends at " + right + " of " + row.width)
            compare(button.hintWrapper.width, button.width)
            verify(findChild(s, "localFirstName").width > 0)
        }

        // Pictures of stored, "asset://" and "data:" addresses load in the avatars.
        function test_anAssetPictureLoadsInTheAvatar() {
            const rows = top.sample.map(r => Object.assign({}, r))
            rows[0].imageUrl = "asset://assets/images/demo/therapeutin.webp"
            const s = createTemporaryObject(section, top, { rows: rows })
            waitForRendering(s)
            const picture = findChild(findChild(s, "userRow_user_1"), "userAvatarPicture")
            verify(picture)
            tryCompare(picture, "status", "ready")
        }
    }
}
