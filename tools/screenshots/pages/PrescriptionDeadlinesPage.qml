import QtQuick
import Halvex

// The section "Fristen" of the prescription overview: a prescription with passed and near deadlines, and
// one whose deadlines are only near (lists filled by the fixture from the deadline rules).
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property var expiredWarnings: []
    property var nearWarnings: []
    readonly property bool wide: width >= 1200

    Flickable {
        anchors.fill: parent
        contentHeight: content.height + 32
        clip: true
        Flow {
            id: content
            x: 16
            y: 16
            width: page.width - 32
            spacing: 16
            Column {
                width: page.wide ? (content.width - 16) / 2 : content.width
                spacing: 8
                TextTitleMedium { text: "Kassenrezept vom 01.12.2025 · Lena Wagner"; color: ThemeHelpers.onPrimary }
                PrescriptionDeadlineWarningsSection { width: parent.width; warnings: page.expiredWarnings }
            }
            Column {
                width: page.wide ? (content.width - 16) / 2 : content.width
                spacing: 8
                TextTitleMedium { text: "Kassenrezept vom 05.12.2025 · Jonas Becker"; color: ThemeHelpers.onPrimary }
                PrescriptionDeadlineWarningsSection { width: parent.width; warnings: page.nearWarnings }
            }
        }
    }
}
