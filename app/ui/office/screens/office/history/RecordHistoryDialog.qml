import QtQuick
import Halvex

// "Historie" of one record: its history embedded in a 560 px high box, closed with "Schließen".
Item {
    id: root
    objectName: "recordHistoryDialog"
    property string tableName: ""
    property var recordId: 0
    property real windowWidth: width
    property real windowHeight: height
    readonly property real bodyWidth: Math.max(0, Math.min(720, windowWidth - 32 - 48))

    Rectangle {
        objectName: "dialogCard"
        anchors.centerIn: parent
        width: root.bodyWidth + 48
        height: Math.min(column.implicitHeight + 48, root.windowHeight - 32)
        radius: 36
        color: ThemeHelpers.secondaryColor

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 24
            y: 24
            width: root.bodyWidth
            spacing: 16
            TextTitleLarge { text: "Historie"; color: ThemeHelpers.onPrimary }
            HistorySection {
                objectName: "recordHistory"
                width: parent.width
                height: Math.min(560, root.windowHeight - 32 - 48 - 120)
                tableName: root.tableName
                recordId: root.recordId
                embedded: true
            }
            ButtonOutlined {
                objectName: "historyClose"
                anchors.right: parent.right
                label: "Schließen"
                icon: Icons.Close
                pressAction: () => DialogHost.closeDialogOf(root, null, true)
            }
        }
    }
}
