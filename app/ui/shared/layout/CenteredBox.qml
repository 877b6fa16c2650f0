import QtQuick

// Its child centred in a box of fixed width (290 unless given).
Item {
    id: root
    property real boxWidth: 290
    default property alias content: holder.data
    implicitWidth: boxWidth
    implicitHeight: holder.childrenRect.height
    width: boxWidth
    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
        x: (root.boxWidth - width) / 2
    }
}
