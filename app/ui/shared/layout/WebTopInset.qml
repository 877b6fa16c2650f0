import QtQuick

// The top inset of the main pages; it exists for a browser build and is zero here.
Item {
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Item { id: holder; anchors.fill: parent }
}
