import QtQuick
import Halvex

// The portrait catalogue list: the header columns over the rows (66 left free at the top for the
// header, 100 at the bottom for the toolbar), the floating search-and-add toolbar at the bottom; an
// empty list shows its text and icon and, when given, a button below.
Item {
    id: root
    required property TextController controller
    property string heroTag: ""
    property var createAction: null
    property string emptyText: ""
    property int emptyIcon: Icons.Info
    property string emptyActionLabel: ""
    property var emptyAction: null
    property var headerColumns: []
    property int itemCount: 0
    property Component itemBuilder: null

    ListView {
        id: list
        objectName: "leistungenPortraitList"
        anchors.fill: parent
        topMargin: 66
        bottomMargin: 100
        clip: true
        model: root.itemCount
        delegate: Column {
            id: cell
            required property int index
            width: list.width
            TableRowDivider {
                visible: cell.index > 0
                width: parent.width
            }
            Loader {
                width: parent.width
                sourceComponent: root.itemBuilder
                property int index: cell.index
            }
        }
    }
    TableHeader {
        objectName: "leistungenPortraitHeader"
        width: parent.width
        columns: root.headerColumns
    }
    Column {
        objectName: "leistungenEmpty"
        visible: root.itemCount === 0
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 16
        TextEmptyList {
            width: parent.width
            message: root.emptyText
            icon: root.emptyIcon
            color: ThemeHelpers.onPrimary
        }
        ButtonPrimary {
            objectName: "leistungenEmptyImport"
            visible: root.emptyAction !== null
            anchors.horizontalCenter: parent.horizontalCenter
            icon: Icons.Download
            label: root.emptyActionLabel
            backgroundColor: ThemeHelpers.primaryContainer
            foregroundColor: ThemeHelpers.onPrimaryContainer
            pressAction: root.emptyAction
        }
    }
    LeistungenFloatingToolbar {
        anchors.bottom: parent.bottom
        width: parent.width
        controller: root.controller
        heroTag: root.heroTag
        addAction: root.createAction
    }
}
