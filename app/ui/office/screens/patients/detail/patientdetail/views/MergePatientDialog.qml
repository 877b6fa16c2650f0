import QtQuick
import QtQuick.Layouts
import Halvex

// "Patienten zusammenführen": the patients with the same name as the one shown, one row each; a tap on
// a row closes the dialog with that candidate's id. "OK" and the cancel button close it without one.
// candidates: [{id, name, details, otherBirthDate}].
DialogAlertContent {
    id: root
    objectName: "mergePatientDialog"
    property string shownName: ""
    property var candidates: []
    readonly property bool hasCandidates: candidates.length > 0

    title: "Patienten zusammenführen"
    confirmLabel: "OK"
    cancelLabel: hasCandidates ? "Abbrechen" : ""

    function choose(index) {
        const c = candidates[index]
        if (c) DialogHost.closeDialogOf(root, c.id, true)
    }

    content: Component {
        ColumnLayout {
            spacing: 12
            TextBodyMedium {
                objectName: "mergeMessage"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: ThemeHelpers.onPrimary
                text: root.hasCandidates
                      ? "Welcher doppelt angelegte Patient soll in „" + root.shownName + "“ zusammengeführt werden? "
                        + "Alle Termine, Rezepte, Rechnungen, Beschwerden usw. werden übernommen, das Duplikat wird gelöscht. "
                        + "Angaben, die hier noch fehlen, werden aus dem Duplikat ergänzt — was schon dasteht, bleibt."
                      : "Es gibt keinen weiteren Patienten mit dem Namen „" + root.shownName + "“."
            }
            Repeater {
                model: root.candidates
                delegate: Rectangle {
                    id: row
                    objectName: "mergeCandidate" + index
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    implicitHeight: rowLayout.implicitHeight + 20
                    radius: 14
                    color: hover.containsMouse ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.08)
                    RowLayout {
                        id: rowLayout
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 12
                        Icon { codePoint: Icons.Person; size: 22; color: ThemeHelpers.onPrimary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TextBodyLarge {
                                objectName: "mergeCandidateName"
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                color: ThemeHelpers.onPrimary
                                text: row.modelData.name
                            }
                            TextBodySmall {
                                objectName: "mergeCandidateDetails"
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                color: ThemeHelpers.onPrimary
                                opacity: 0.8
                                text: row.modelData.details
                            }
                            RowLayout {
                                objectName: "mergeBirthDateWarning"
                                visible: row.modelData.otherBirthDate
                                spacing: 4
                                Icon { codePoint: Icons.Warning; size: 16; color: "#C34A36" }
                                TextBodySmall { text: "anderes Geburtsdatum"; color: "#C34A36" }
                            }
                        }
                        Icon { codePoint: Icons.ChevronRight; size: 22; color: ThemeHelpers.onPrimary }
                    }
                    MouseArea {
                        id: hover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.choose(row.index)
                    }
                }
            }
        }
    }
}
