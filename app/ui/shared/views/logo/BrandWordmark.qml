import QtQuick
import Halvex

// A word view with the brand line below it, exactly as wide as the word.
Column {
    id: root
    default property alias word: holder.data
    property bool onPrimaryContainer: false
    property color lineColor: "transparent"
    Item {
        id: holder
        width: childrenRect.width
        height: childrenRect.height
    }
    BrandSubline {
        objectName: "brandSubline"
        width: holder.width
        onPrimaryContainer: root.onPrimaryContainer
        color: root.lineColor
    }
}
