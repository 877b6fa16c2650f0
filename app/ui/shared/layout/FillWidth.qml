import QtQuick

// Its child stretched to the full width of the parent: the child binds `width: parent.width`.
Item {
    default property alias content: holder.data
    width: parent ? parent.width : implicitWidth
    implicitHeight: holder.childrenRect.height
    Item {
        id: holder
        width: parent.width
        height: childrenRect.height
    }
}
