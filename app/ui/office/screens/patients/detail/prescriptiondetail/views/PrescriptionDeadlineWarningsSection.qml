import QtQuick
import Halvex

// The section "Fristen" of the prescription overview: one filled pill and its explanation per statutory
// deadline warning, in list order; nothing at all for an empty list.
Item {
    id: root
    // Maps of "severity" ("warning" or "expired"), "title" and "text".
    property var warnings: []

    readonly property color expiredColor: "#C34A36"
    readonly property color warningColor: "#008EA8"
    readonly property bool anyExpired: (warnings || []).some(w => w.severity === "expired")

    implicitWidth: hasWarnings ? section.implicitWidth : 0
    implicitHeight: hasWarnings ? section.implicitHeight : 0
    readonly property bool hasWarnings: (warnings || []).length > 0

    Section {
        id: section
        objectName: "deadlineSection"
        visible: root.hasWarnings
        width: root.width
        title: "Fristen"
        icon: Icons.Schedule
        counter: (root.warnings || []).length
        counterColor: root.anyExpired ? root.expiredColor : root.warningColor
        padding: 16

        Column {
            width: parent.width
            spacing: 12
            Repeater {
                model: root.hasWarnings ? root.warnings : []
                delegate: Column {
                    id: row
                    objectName: "deadlineWarning"
                    required property var modelData
                    readonly property bool expired: modelData.severity === "expired"
                    width: parent.width
                    spacing: 6
                    StatusPill {
                        objectName: "deadlinePill"
                        label: row.modelData.title
                        color: row.expired ? root.expiredColor : root.warningColor
                        icon: row.expired ? Icons.Error : Icons.Schedule
                        tooltip: row.expired ? "Diese Frist ist abgelaufen." : "Diese Frist läuft demnächst ab."
                    }
                    TextBodyMedium {
                        objectName: "deadlineText"
                        width: parent.width
                        text: row.modelData.text
                        color: section.foreground
                    }
                }
            }
        }
    }
}
