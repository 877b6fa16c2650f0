import QtQuick
import QtQuick.Layouts
import Halvex

// "Termine betroffen": the future appointments a change of a therapist's working time leaves uncovered,
// those a colleague of the same role can take and those that need one picked. Closes with "transfer",
// "cancelAll", "ignore" or "abort"; dismissed, without a result.
DialogAlertContent {
    id: root
    objectName: "appointmentConflictDialog"

    property string therapistName: ""
    // What changes: "absence" (the appointments lie in its period), "weeklyPlan" or "roster" (they lie
    // outside the new working time).
    property string change: "absence"
    // Planned for a colleague automatically, and without one.
    property int autoCount: 0
    property int unassignedCount: 0

    readonly property int total: autoCount + unassignedCount
    readonly property string where: change === "weeklyPlan" ? "außerhalb der neuen Arbeitszeiten"
                                    : change === "roster" ? "außerhalb des neuen Dienstplans"
                                    : "in diesem Zeitraum"
    readonly property var lines: {
        const out = [therapistName + " hat " + (total === 1 ? "1 zukünftigen Termin " : total + " zukünftige Termine ")
                     + where + "."]
        if (autoCount >= 1)
            out.push(autoCount + " " + (autoCount === 1 ? "kann" : "können")
                     + " automatisch an Therapeuten mit gleicher Rolle übertragen werden.")
        if (unassignedCount >= 1)
            out.push(unassignedCount + " " + (unassignedCount === 1 ? "kann" : "können")
                     + " nicht automatisch übertragen werden (kein freier Therapeut mit gleicher Rolle) — du wählst anschließend, wer "
                     + (unassignedCount === 1 ? "ihn" : "sie") + " übernimmt.")
        out.push("Mit „Ignorieren“ wird die Änderung trotzdem gespeichert und "
                 + (total === 1 ? "der Termin bleibt unverändert." : "die Termine bleiben unverändert."))
        return out
    }

    function answer(action) { DialogHost.closeDialogOf(root, action, true) }

    title: "Termine betroffen"
    // Its own action rows below the lines: the four buttons right-aligned in this order, two a row (the
    // primary one last) or one a row.
    contentOnly: true

    content: ColumnLayout {
        spacing: 12
        Repeater {
            model: root.lines
            TextBodyLarge {
                objectName: "conflictLine" + index
                text: modelData
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            id: actions
            objectName: "conflictActions"
            // Two buttons a row, right-aligned; one a row when a pair does not fit.
            readonly property bool narrow: Math.max(abortButton.implicitWidth + ignoreButton.implicitWidth,
                                                    cancelAllButton.implicitWidth + transferButton.implicitWidth) + 8
                                           > root.contentWidth
            spacing: 8
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 4
            GridLayout {
                columns: actions.narrow ? 1 : 2
                columnSpacing: 8
                rowSpacing: 8
                Layout.alignment: Qt.AlignRight
                ButtonOutlined {
                    id: abortButton
                    objectName: "abortButton"
                    label: "Abbrechen"
                    icon: Icons.Close
                    accentColor: root.accent
                    pressAction: function() { root.answer("abort") }
                    Layout.alignment: Qt.AlignRight
                }
                ButtonOutlined {
                    id: ignoreButton
                    objectName: "ignoreButton"
                    label: "Ignorieren"
                    icon: 0xE8F5
                    accentColor: root.accent
                    pressAction: function() { root.answer("ignore") }
                    Layout.alignment: Qt.AlignRight
                }
            }
            GridLayout {
                columns: actions.narrow ? 1 : 2
                columnSpacing: 8
                rowSpacing: 8
                Layout.alignment: Qt.AlignRight
                ButtonOutlined {
                    id: cancelAllButton
                    objectName: "cancelAllButton"
                    label: "Alle absagen"
                    icon: Icons.CalendarCrossed
                    accentColor: root.accent
                    pressAction: function() { root.answer("cancelAll") }
                    Layout.alignment: Qt.AlignRight
                }
                ButtonPrimary {
                    id: transferButton
                    objectName: "transferButton"
                    label: root.autoCount >= 1 ? "An andere übertragen" : "An andere übergeben"
                    icon: 0xE8D4
                    backgroundColor: root.confirmFill
                    foregroundColor: root.confirmText
                    pressAction: function() { root.answer("transfer") }
                    Layout.alignment: Qt.AlignRight
                }
            }
        }
    }
}
