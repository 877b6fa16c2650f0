import QtQuick
import Halvex

// A card with an optional icon, title and subtitle above its content (the profile screen's sections).
Rectangle {
    id: root
    property string title: ""
    property string subtitle: ""
    property int icon: 0
    default property alias content: body.data
    radius: 16
    color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.59)
    border.width: 1
    border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)
    implicitHeight: column.implicitHeight + 16

    Column {
        id: column
        y: 8
        width: parent.width
        spacing: 8
        Row {
            visible: root.title !== ""
            x: 16
            spacing: 12
            Icon { visible: root.icon > 0; codePoint: root.icon; size: 24; anchors.verticalCenter: parent.verticalCenter }
            Column {
                TextTitleMedium { text: root.title; color: ThemeHelpers.onPrimary }
                TextBodySmall { visible: root.subtitle !== ""; text: root.subtitle; color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7) }
            }
        }
        Column { id: body; width: parent.width }
    }
}
