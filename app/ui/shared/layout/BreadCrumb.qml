import QtQuick
import Halvex

// The breadcrumb trail of the toolbar in one horizontally scrolling row: "›" between the crumbs; the
// last crumb in on-primary and bold, the others dimmed. A crumb with an action reacts to taps on its
// whole area. `items`: [{label, tappable}]; a tap calls `crumbTapped(index)`.
Flickable {
    id: root
    property var items: []
    signal crumbTapped(int index)

    implicitHeight: row.implicitHeight
    height: implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: row.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        Repeater {
            model: root.items
            delegate: Row {
                required property var modelData
                required property int index
                readonly property bool last: index === root.items.length - 1
                TextBodyMedium {
                    visible: index > 0
                    leftPadding: 8
                    rightPadding: 8
                    text: "›"
                    color: Qt.rgba(ThemeHelpers.onPrimary.r, ThemeHelpers.onPrimary.g, ThemeHelpers.onPrimary.b, 140 / 255)
                }
                TextBodyMedium {
                    objectName: "crumb" + index
                    text: modelData.label
                    wrapMode: Text.NoWrap
                    fontWeight: last ? Font.Bold : Font.Normal
                    color: last ? ThemeHelpers.onPrimary
                                : Qt.rgba(ThemeHelpers.onPrimary.r, ThemeHelpers.onPrimary.g, ThemeHelpers.onPrimary.b, 200 / 255)
                    MouseArea {
                        anchors.fill: parent
                        enabled: modelData.tappable === true
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.crumbTapped(index)
                    }
                }
            }
        }
    }
}
