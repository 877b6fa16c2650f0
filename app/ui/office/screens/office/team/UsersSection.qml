import QtQuick
import Halvex

// "Benutzer und Geräte", first card: the practice's profiles, then its therapists, sortable by name
// and role (the first tap sorts descending); while the acting person is admin the role drop-down, the
// PIN buttons, the delete button of every row but the signed-in account's, and the form for a new
// local receptionist.
Section {
    id: root
    objectName: "usersSection"
    property OfficeTeamViewModel viewModel: null
    property int revision: 0
    property bool canManage: revision >= 0 && !!viewModel && viewModel.canManage
    property var rows: revision >= 0 && viewModel ? viewModel.userRows : []
    // none, "name" or "role"
    property string sortColumn: ""
    property bool ascending: false
    readonly property var sortedRows: sortRows(rows, sortColumn, ascending)
    readonly property var roleItems: ["admin", "therapist", "receptionist"]
    readonly property var roleLabels: ({ admin: "Admin", therapist: "Therapeut", receptionist: "Empfang" })

    padding: 16

    // Names in lower case by code unit (no locale collation); roles by their labels.
    function sortRows(list, column, asc) {
        if (column === "") return list
        const key = r => column === "role" ? String(r.roleLabel) : String(r.name).toLowerCase()
        return list.slice().sort((a, b) => {
            const ka = key(a), kb = key(b)
            const c = ka < kb ? -1 : (ka > kb ? 1 : 0)
            return asc ? c : -c
        })
    }

    // The theme's primary colour as "#rrggbb" for the avatar generator.
    function hexColor(c) {
        const two = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return "#" + two(c.r) + two(c.g) + two(c.b)
    }
    // The picture dialog of a profile row; every action closes it first.
    function openAvatarDialog(row) {
        const id = row.id
        const dialog = avatarDialogComponent.createObject(Window.contentItem || root, {
            title: row.name,
            pictureUrl: row.imageUrl || "",
            initials: row.initials,
            takePhotoAction: () => DialogHost.showDialog("image/AvatarCameraDialog", {}).then(bytes => {
                if (bytes && root.viewModel) root.viewModel.uploadUserImageFor(id, bytes)
            }),
            uploadAction: () => root.viewModel.pickUserImageFor(id),
            generateAction: () => root.openAvatarGenerator(id),
            deleteAction: () => root.viewModel.removeUserImageFor(id)
        })
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
        return dialog
    }
    function openAvatarGenerator(id) {
        const dialog = generatorComponent.createObject(Window.contentItem || root, {
            accentColor: hexColor(ThemeHelpers.primaryColor),
            colorLabel: "Praxisfarbe",
            onTakenOver: bytes => { if (root.viewModel) root.viewModel.uploadUserImageFor(id, bytes) }
        })
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
        return dialog
    }
    Component { id: avatarDialogComponent; UserAvatarDialog {} }
    Component { id: generatorComponent; AvatarGeneratorDialog {} }

    TextController { id: firstName }
    TextController { id: lastName }
    Connections {
        target: root.viewModel
        function onLocalUserCreated() {
            firstName.text = ""
            lastName.text = ""
        }
    }

    Column {
        width: parent ? parent.width : root.width
        spacing: 8

        TextEmptyList {
            objectName: "usersEmpty"
            color: ThemeHelpers.onPrimary
            visible: root.rows.length === 0
            width: parent.width
            message: "Keine Benutzer vorhanden."
            icon: Icons.Person
        }
        TableHeader {
            objectName: "usersHeader"
            visible: root.rows.length > 0
            width: parent.width
            columns: [
                { title: "Benutzer", weight: 3, sortable: true, onSort: asc => { root.sortColumn = "name"; root.ascending = asc } },
                { title: "Rolle", weight: 2, sortable: true, onSort: asc => { root.sortColumn = "role"; root.ascending = asc } },
                { title: "", width: 40 }, { title: "", width: 40 }, { title: "", width: 40 }
            ]
        }
        Repeater {
            model: root.sortedRows
            delegate: Column {
                id: rowItem
                required property var modelData
                required property int index
                readonly property var row: modelData
                readonly property bool isUser: row.kind === "user"
                width: parent ? parent.width : 0
                objectName: "userRow_" + row.kind + "_" + row.id

                Component {
                    id: identityCell
                    Row {
                        spacing: 10
                        height: 40
                        Rectangle {
                            objectName: "userAvatar"
                            width: 34; height: 34; radius: 17
                            anchors.verticalCenter: parent.verticalCenter
                            color: ThemeHelpers.secondaryColor
                            border.width: rowItem.row.ringColor ? 2 : 1
                            border.color: rowItem.row.ringColor || Qt.rgba(1, 1, 1, 0.3)
                            clip: true
                            TextBodyMedium { anchors.centerIn: parent; text: rowItem.row.initials; visible: avatarImage.status !== "ready" }
                            // Stored, "asset://" and "data:" addresses alike.
                            SupabaseImage {
                                id: avatarImage
                                objectName: "userAvatarPicture"
                                anchors.fill: parent
                                url: rowItem.row.imageUrl || ""
                                radius: 17
                                placeholder: Component { Item {} }
                            }
                            MouseArea {
                                objectName: "userAvatarButton"
                                anchors.fill: parent
                                enabled: root.canManage && rowItem.isUser
                                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: root.openAvatarDialog(rowItem.row)
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            TextBodyMedium { text: rowItem.row.name; maxLines: 1 }
                            TextBodySmall { text: rowItem.row.subtitle; visible: text !== ""; opacity: 0.7; maxLines: 1 }
                        }
                    }
                }
                Component {
                    id: roleCell
                    Item {
                        height: 40
                        FieldDropDown {
                            objectName: "roleDropDown"
                            visible: rowItem.row.editable
                            width: parent.width
                            label: "Rolle"
                            items: root.roleItems
                            value: rowItem.row.role
                            itemLabel: v => root.roleLabels[v] || ""
                            changedAction: v => root.viewModel.changeRole(rowItem.row.id, v)
                            onDark: true
                        }
                        TextBodyMedium {
                            objectName: "roleText"
                            visible: !rowItem.row.editable
                            anchors.verticalCenter: parent.verticalCenter
                            text: rowItem.row.roleLabel
                        }
                    }
                }
                TableBodyRow {
                    width: parent.width
                    cells: [
                        { weight: 3, child: identityCell },
                        { weight: 2, child: roleCell },
                        root.canManage ? { width: 40, icon: Icons.Lock, tooltip: rowItem.row.hasPin ? "PIN ändern" : "PIN vergeben",
                                           onAction: () => root.viewModel.setPinFor(rowItem.row.kind, rowItem.row.id) }
                                       : { width: 40, spacer: true },
                        root.canManage && rowItem.row.hasPin
                            ? { width: 40, icon: 0xE8F4, tooltip: "PIN anzeigen",
                                onAction: () => root.viewModel.revealPinFor(rowItem.row.kind, rowItem.row.id) }
                            : { width: 40, spacer: true },
                        rowItem.row.editable ? { width: 40, deleteAction: true, onAction: () => root.viewModel.deleteUserById(rowItem.row.id) }
                                             : { width: 40, spacer: true }
                    ]
                }
                TableRowDivider { visible: rowItem.index < root.sortedRows.length - 1 }
            }
        }
        Row {
            id: createRow
            objectName: "createLocalUserRow"
            visible: root.canManage
            spacing: 8
            width: parent.width
            // The button keeps its own width; the two names share the rest.
            readonly property real fieldWidth: Math.max(0, (width - createTip.width - 2 * spacing) / 2)
            FieldOutlinedText { objectName: "localFirstName"; width: createRow.fieldWidth; hint: "Vorname"; prefixIcon: Icons.Person; controller: firstName }
            FieldOutlinedText { objectName: "localLastName"; width: createRow.fieldWidth; hint: "Nachname"; controller: lastName }
            TooltipDefault {
                id: createTip
                width: createButton.implicitWidth
                height: createButton.implicitHeight
                message: "Empfang ohne E-Mail: meldet sich nur per PIN am Sperrbildschirm an."
                ButtonSecondary {
                    id: createButton
                    objectName: "createLocalUserButton"
                    label: "Empfang erstellen"
                    pressAction: () => root.viewModel.createLocalUserFromView(firstName.text, lastName.text)
                }
            }
        }
    }
}
