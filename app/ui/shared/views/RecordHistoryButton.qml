import QtQuick

// The change history of one record (a table name and a record id, 0 for none). The history view is not
// there yet: until then the button shows nothing and takes no room.
Item {
    id: root
    objectName: "recordHistoryButton"
    property string tableName: ""
    property var recordId: 0

    visible: false
    implicitWidth: 0
    implicitHeight: 0
}
