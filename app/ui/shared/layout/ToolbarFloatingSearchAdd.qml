import QtQuick
import Halvex

// The floating search-and-add toolbar of the list pages: the search field (with a filter button
// when filtering is offered), the add button (icon and label above a screen width of 700, else an
// icon) and, when asked, the help button.
Item {
    id: root
    property string heroTag: ""
    property string addLabel: ""
    property var addAction: null
    required property TextController controller
    property var filterAction: null
    property bool showHelpButton: false
    property Component helpButton: null
    property real screenWidth: Window.width > 0 ? Window.width : width
    signal searchChanged(string text)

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
                id: search
                width: Math.max(0, row.width - addSlot.width - helpSlot.width
                                - (addSlot.visible ? 16 : 0) - (helpSlot.visible ? 16 : 0))
                controller: root.controller
                showFilterButton: root.filterAction !== null
                filterAction: root.filterAction
                onEdited: text => root.searchChanged(text)
            }
            Item {
                id: addSlot
                objectName: root.heroTag
                visible: root.addAction !== null
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? (root.screenWidth > 700 ? addText.width : addIcon.width) : 0
                height: visible ? Math.max(addText.height, addIcon.height) : 0
                ButtonIconText {
                    id: addText
                    objectName: "addTextButton"
                    visible: root.screenWidth > 700
                    icon: Icons.Plus
                    label: root.addLabel
                    pressAction: root.addAction
                }
                ButtonIcon {
                    id: addIcon
                    objectName: "addIconButton"
                    visible: root.screenWidth <= 700
                    icon: Icons.Plus
                    pressAction: root.addAction
                }
            }
            Loader {
                id: helpSlot
                visible: root.showHelpButton && root.helpButton !== null
                active: visible
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.helpButton
            }
        }
    }
}
