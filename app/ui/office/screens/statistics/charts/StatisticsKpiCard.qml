import QtQuick
import Halvex

// A key figure: icon and label, the value large, a caption below.
Section {
    id: root
    objectName: "statisticsKpiCard"
    property int kpiIcon: 0
    property string label: ""
    property string value: ""
    property string caption: ""
    padding: 16

    Column {
        width: parent.width
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            Icon {
                codePoint: root.kpiIcon
                size: 20
                color: ThemeHelpers.onPrimary
            }
            TextBodySmall {
                width: parent.width - 28
                text: root.label
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                elide: Text.ElideRight
            }
        }
        Column {
            width: parent.width
            TextTitleLarge {
                width: parent.width
                objectName: "kpiValue"
                text: root.value
                color: ThemeHelpers.onPrimary
            }
            TextBodySmall {
                width: parent.width
                text: root.caption
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.6)
            }
        }
    }
}
