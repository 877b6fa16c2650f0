import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The bank test page of test builds: the note, the time of the stored answer, the answer as JSON in
// a monospace editor; "Jetzt abrufen" starts a fetch and "Speichern" stores the answer, each on its own.
StackedDetailScreen {
    id: screen
    objectName: "bankApiDebugScreen"
    property string routeName: "BankApiDebugRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Tests and pictures hand in their own.
    property BankApiDebugViewModel model: BankApiDebugViewModel {}
    readonly property var s: model.state

    viewModel: model
    Component.onCompleted: model.attachContext(screen)
    Component.onDestruction: model.dispose()

    detailBuilder: Component {
        DetailScreen {
            title: "Bank-API-Debug"
            breadcrumbId: "bank_api_debug"
            action1Label: "Schließen"
            action1Icon: Icons.Close
            action1: () => screen.popPage()
            action2Label: screen.s.isTriggering ? "Ruft ab..." : "Jetzt abrufen"
            action2Icon: Icons.Download
            action2: screen.s.isTriggering ? null : (() => screen.model.triggerFetch())
            primaryActionLabel: screen.s.isSaving ? "Speichert..." : "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: screen.s.isSaving ? null : (() => screen.model.saveDummy())
            body: Component {
                Section {
                    objectName: "bankApiDebugCard"
                    width: parent ? parent.width : 0
                    padding: 16
                    Column {
                        width: parent.width
                        spacing: 8
                        TextBodyMedium {
                            objectName: "bankApiDebugNote"
                            width: parent.width
                            wrapMode: Text.WordWrap
                            color: ThemeHelpers.onPrimary
                            text: "Temporär: Diese Antwort wird vom täglichen Abruf als Server-Antwort verwendet, bis die echte Bank-API angebunden ist. JSON-Liste im Format der Bank-Antwort."
                        }
                        TextBodyMedium {
                            objectName: "bankApiDebugLastSaved"
                            visible: text !== ""
                            width: parent.width
                            color: ThemeHelpers.onPrimary
                            text: screen.s.lastSavedText
                        }
                        TextBodySmall {
                            objectName: "bankApiDebugEditorLabel"
                            width: parent.width
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                            text: "Dummy-Response (JSON)"
                        }
                        Rectangle {
                            width: parent.width
                            height: editor.implicitHeight
                            radius: 12
                            color: ThemeHelpers.primaryContainer
                            TextArea {
                                id: editor
                                objectName: "bankApiDebugEditor"
                                width: parent.width
                                readonly property real lineHeight: fontMetrics.lineSpacing
                                FontMetrics { id: fontMetrics; font: editor.font }
                                implicitHeight: Math.max(12 * lineHeight + topPadding + bottomPadding, contentHeight + topPadding + bottomPadding)
                                font.family: "monospace"
                                font.pixelSize: 14
                                color: ThemeHelpers.onPrimaryContainer
                                wrapMode: TextEdit.Wrap
                                selectByMouse: true
                                background: null
                                padding: 12
                                text: screen.model.payloadController.text
                                onTextChanged: if (screen.model.payloadController.text !== text) screen.model.payloadController.text = text
                            }
                        }
                    }
                }
            }
        }
    }
}
