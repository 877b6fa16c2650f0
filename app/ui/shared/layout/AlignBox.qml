import QtQuick

// Places its one child within the box (filling its parent) by the alignment.
Item {
    id: root
    property int alignment: Qt.AlignCenter
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
        x: (root.alignment & Qt.AlignRight) ? root.width - width
           : (root.alignment & Qt.AlignLeft) ? 0 : (root.width - width) / 2
        y: (root.alignment & Qt.AlignBottom) ? root.height - height
           : (root.alignment & Qt.AlignTop) ? 0 : (root.height - height) / 2
    }
}
