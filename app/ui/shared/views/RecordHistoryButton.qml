import QtQuick
import Halvex

// "Historie" of one record (a table name and a record id, 0 for none): opens the record's history
// dialog. Without the right to read the history, or without a record, it shows nothing and takes no room.
Item {
    id: root
    objectName: "recordHistoryButton"
    property string tableName: ""
    property var recordId: 0

    HistoryAccess { id: access }
    readonly property bool shown: access.allowed && !!root.recordId

    visible: shown
    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0
    width: implicitWidth
    height: implicitHeight

    function openDialog() {
        return DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/office/history/RecordHistoryDialog.qml",
                                     { tableName: root.tableName, recordId: root.recordId })
    }

    ButtonOutlined {
        id: button
        objectName: "recordHistoryOpen"
        visible: root.shown
        label: "Historie"
        icon: 0xE929
        pressAction: () => root.openDialog()
    }
}
