import QtQuick
import Halvex

// The floating toolbar of the portrait catalogue: the search field, the round add button (with an add
// action) and the help button.
Item {
    id: root
    required property TextController controller
    property string heroTag: ""
    property var addAction: null
    property real screenWidth: Window.width > 0 ? Window.width : width

    width: parent ? parent.width : implicitWidth
    implicitHeight: toolbar.height + 32

    ToolbarFloating {
        id: toolbar
        y: 16
        width: parent.width
        screenWidth: root.screenWidth
        Row {
            id: row
            width: toolbar.rowWidth
            spacing: 16
            FieldOutlinedSearch {
                objectName: "leistungenSearch"
                width: Math.max(0, row.width - (add.visible ? add.width + 16 : 0) - help.width - 16)
                controller: root.controller
                showFilterButton: false
            }
            Rectangle {
                id: add
                objectName: root.heroTag
                visible: root.addAction !== null
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                radius: 24
                color: ThemeHelpers.primaryContainer
                ButtonIcon {
                    anchors.centerIn: parent
                    icon: Icons.Plus
                    color: ThemeHelpers.onPrimaryContainer
                    pressAction: () => { if (root.addAction) root.addAction() }
                }
            }
            HelpButton {
                id: help
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
