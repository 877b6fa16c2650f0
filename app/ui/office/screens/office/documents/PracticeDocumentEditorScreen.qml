import QtQuick
import Halvex

// The editor of one text patients sign: the warning while the text differs from the stored one, the
// wording with "Auf Standard zurücksetzen", the placeholders (inserted at the cursor, appended when the
// field never had one) and the preview on the paper as patients see it. "Speichern" asks first;
// "Abbrechen" asks before changes are lost.
StackedDetailScreen {
    id: screen
    objectName: "practiceDocumentEditorScreen"
    property string routeName: "PracticeDocumentEditorRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property PracticeDocumentEditorViewModel model: PracticeDocumentEditorViewModel {}
    property Item field: null
    // Whether the text field ever had the cursor.
    property bool fieldHadCursor: false

    viewModel: model
    function escapeHandled() {
        if (!model || !model.hasChanges) return false
        model.handleCancel()
        return true
    }

    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    Connections {
        target: screen.model
        function onCloseRequested() { screen.popPage() }
    }

    function insert(placeholder) {
        const input = field ? field.input : null
        const start = input && fieldHadCursor ? input.selectionStart : -1
        const end = input && fieldHadCursor ? input.selectionEnd : -1
        const cursor = model.insertPlaceholder(placeholder, start, end)
        if (input) {
            input.cursorPosition = cursor
            input.forceActiveFocus()
        }
    }

    detailBuilder: Component {
        DetailScreen {
            heroTag: "practice-document-" + (screen.model ? screen.model.kind : "")
            title: screen.model ? screen.model.title : ""
            breadcrumbId: "practice-document-" + (screen.model ? screen.model.kind : "")
            breadcrumbLabel: screen.model ? screen.model.title : ""
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => screen.model.handleCancel()
            primaryActionLabel: !screen.model || !screen.model.canEdit ? ""
                                : screen.model.state.isSaving ? "Speichert..." : "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: screen.model && (screen.model.canSave || !screen.model.hasChanges)
                           ? (() => screen.model.handleSave()) : null
            // A version computed before the practice record arrived would match no text patients see.
            primaryActionHint: screen.model && screen.model.hasChanges && !screen.model.practiceLoaded
                               ? "Die Praxisdaten werden noch geladen." : ""
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.model.handleCancel()
            body: Component {
                Column {
                    id: body
                    width: parent ? parent.width : 0
                    spacing: 16
                    readonly property PracticeDocumentEditorViewModel m: screen.model

                    Section {
                        objectName: "editorWarning"
                        visible: body.m !== null && body.m.hasChanges
                        width: body.width
                        title: "Alle Patienten unterschreiben neu"
                        subtitle: "Folge der Änderung"
                        icon: Icons.Warning
                        padding: 16
                        TextBodyMedium {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            color: ThemeHelpers.onPrimary
                            text: "Sobald der Text gespeichert ist, gilt eine neue Fassung. Bereits erteilte Unterschriften decken sie nicht ab — jeder Patient unterschreibt sie beim nächsten Fragebogen erneut."
                        }
                    }
                    Section {
                        objectName: "editorText"
                        width: body.width
                        title: "Text"
                        subtitle: "Wortlaut der Praxis"
                        icon: Icons.Edit
                        padding: 16
                        trailing: Component {
                            ButtonSecondary {
                                objectName: "editorReset"
                                visible: body.m !== null && !body.m.isDefault && body.m.canEdit
                                label: "Auf Standard zurücksetzen"
                                icon: 0xE042
                                pressAction: () => body.m.resetToDefault()
                            }
                        }
                        Column {
                            width: parent.width
                            spacing: 12
                            TextBodySmall {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                color: ThemeHelpers.onPrimary
                                text: "Eine Zeile mit „# \" davor wird zur Überschrift, eine mit „- \" zum Aufzählungspunkt. Leerzeilen trennen Absätze."
                            }
                            FieldText {
                                id: textField
                                objectName: "editorField"
                                width: parent.width
                                controller: body.m ? body.m.text : null
                                multiline: true
                                minLines: 12
                                maxLines: 100000
                                hint: "Text eingeben"
                                readMode: body.m !== null && !body.m.canEdit
                                textColor: ThemeHelpers.onPrimary
                                onInputHasFocusChanged: if (inputHasFocus) screen.fieldHadCursor = true
                                Component.onCompleted: screen.field = textField
                            }
                        }
                    }
                    Section {
                        objectName: "editorPlaceholders"
                        width: body.width
                        title: "Platzhalter"
                        subtitle: "Praxisdaten"
                        icon: 0xE8D3
                        padding: 16
                        Column {
                            width: parent.width
                            spacing: 8
                            TextBodySmall {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                color: ThemeHelpers.onPrimary
                                text: "Platzhalter zieht die App aus den Praxiseinstellungen — so stimmt der Text auch nach einem Umzug noch. Zum Einfügen anklicken."
                            }
                            Repeater {
                                model: body.m ? body.m.placeholders : []
                                delegate: Row {
                                    id: placeholderRow
                                    required property var modelData
                                    spacing: 12
                                    Rectangle {
                                        objectName: "placeholderChip_" + placeholderRow.modelData.placeholder
                                        width: chipText.implicitWidth + 24
                                        height: 32
                                        radius: 8
                                        color: chipArea.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.24)
                                                                      : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
                                        border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.4)
                                        TextBodyMedium {
                                            id: chipText
                                            anchors.centerIn: parent
                                            text: placeholderRow.modelData.placeholder
                                            color: ThemeHelpers.onPrimary
                                        }
                                        MouseArea {
                                            id: chipArea
                                            anchors.fill: parent
                                            hoverEnabled: true
                                            enabled: body.m !== null && body.m.canEdit
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: screen.insert(placeholderRow.modelData.placeholder)
                                        }
                                    }
                                    TextBodyMedium {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: placeholderRow.modelData.description
                                        color: ThemeHelpers.onPrimary
                                    }
                                }
                            }
                        }
                    }
                    Section {
                        objectName: "editorPreview"
                        width: body.width
                        title: "Vorschau"
                        subtitle: "So sieht es der Patient"
                        icon: 0xE8F4
                        padding: 16
                        PracticeDocumentPaper {
                            objectName: "editorPaper"
                            width: parent.width
                            kind: body.m ? body.m.kind : "einwilligung"
                            text: body.m ? body.m.previewText : ""
                            place: ""
                        }
                    }
                }
            }
        }
    }
}
