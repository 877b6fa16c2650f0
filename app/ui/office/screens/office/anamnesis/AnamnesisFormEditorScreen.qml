import QtQuick
import Halvex

// The editor of one anamnesis form: name, the therapy type it is the default of and whether the
// complaints part is shown (with a working sample of it), then the fields in cards by section, each
// with its kind, section, required switch, options and a live look at choices. "Vorschau" shows the form
// as patients see it, "Bogen importieren" takes fields from a paper form, "Speichern" stores it and
// closes the page.
StackedDetailScreen {
    id: screen
    objectName: "anamnesisFormEditorScreen"
    property string routeName: "AnamnesisFormEditorRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property AnamnesisFormEditorViewModel model: AnamnesisFormEditorViewModel {}
    property bool showingPreview: false
    readonly property alias preview: previewLoader

    viewModel: model
    function escapeHandled() {
        if (!showingPreview) return false
        showingPreview = false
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

    function openImport() {
        const editor = screen.model
        DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/office/anamnesis/AnamnesisFormImportDialog.qml",
                              { editor: editor, skipComplaintQuestions: editor.showComplaints }).then(function(result) {
            if (result && screen && screen.model === editor) editor.applyImportResult(result)
        })
    }

    detailBuilder: Component {
        DetailScreen {
            heroTag: "anamnesis-form-editor"
            title: screen.model ? screen.model.pageTitle : ""
            breadcrumbId: "anamnesis-form-editor"
            breadcrumbLabel: screen.model ? screen.model.pageTitle : ""
            backgroundImage: "assets/images/background/office.webp"
            primaryActionLabel: screen.model && screen.model.state.isSaving ? "Speichert..." : "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: screen.model && !screen.model.state.isSaving ? (() => screen.model.save()) : null
            action1Label: "Vorschau"
            // "visibility"
            action1Icon: 0xE8F4
            action1: () => screen.showingPreview = true
            action2Label: "Bogen importieren"
            // "document_scanner"
            action2Icon: 0xE5FA
            action2: () => screen.openImport()
            body: Component {
                Column {
                    id: body
                    objectName: "anamnesisEditorBody"
                    width: parent ? parent.width : 0
                    spacing: 16
                    readonly property AnamnesisFormEditorViewModel m: screen.model

                    Section {
                        objectName: "anamnesisEditorHeader"
                        width: body.width
                        title: body.m.headerTitle
                        icon: 0xE873
                        color: "white"
                        padding: 16
                        Column {
                            width: parent.width
                            spacing: 12
                            Flow {
                                width: parent.width
                                spacing: 16
                                readonly property real column: Math.max(220, (width - 32) / 3)
                                FieldText {
                                    objectName: "anamnesisFormName"
                                    width: parent.column
                                    label: "Name des Bogens"
                                    controller: body.m.name
                                    onPrimaryContainerStyle: true
                                    textColor: ThemeHelpers.onPrimaryContainer
                                }
                                FieldDropDown {
                                    objectName: "anamnesisDefaultType"
                                    width: parent.column
                                    label: "Standard für Termintyp"
                                    items: body.m.defaultTypeItems.map(i => i.value)
                                    itemLabel: v => {
                                        const item = body.m.defaultTypeItems.find(i => i.value === v)
                                        return item ? item.label : String(v)
                                    }
                                    value: body.m.defaultType
                                    changedAction: v => body.m.defaultType = (v === null || v === undefined ? "none" : v)
                                }
                                Item {
                                    width: parent.column
                                    height: 56
                                    TextBodyLarge {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Beschwerden anzeigen"
                                        color: ThemeHelpers.onPrimaryContainer
                                    }
                                    SwitchDefault {
                                        objectName: "anamnesisShowComplaints"
                                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                        value: body.m.showComplaints
                                        changedAction: v => body.m.showComplaints = v
                                    }
                                }
                            }
                            AnamnesisImportInfoBox {
                                visible: body.m.skipped.length > 0
                                width: parent.width
                                skipped: body.m.skipped
                                dismissAction: () => body.m.dismissSkipped()
                            }
                        }
                    }

                    Loader {
                        objectName: "anamnesisEditorComplaints"
                        active: body.m.showComplaints
                        visible: active
                        width: body.width
                        sourceComponent: AnamnesisComplaintsPreview { width: parent ? parent.width : 0 }
                    }

                    Column {
                        objectName: "anamnesisEditorFields"
                        visible: body.m.draftCount > 0
                        width: body.width
                        Repeater {
                            model: body.m.drafts
                            Column {
                                required property var modelData
                                required property int index
                                width: body.width
                                // Sections stand 16 apart.
                                Item { width: 1; height: fieldEditor.run.start && parent.index > 0 ? 16 : 0 }
                                AnamnesisFieldEditor {
                                    id: fieldEditor
                                    width: body.width
                                    editor: body.m
                                    draft: parent.modelData
                                    position: parent.index
                                }
                            }
                        }
                    }

                    ButtonPrimary {
                        objectName: "anamnesisAddField"
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: "Feld erstellen"
                        icon: Icons.Plus
                        pressAction: () => body.m.addField()
                    }
                }
            }
        }
    }

    Loader {
        id: previewLoader
        objectName: "anamnesisPreviewLoader"
        anchors.fill: parent
        z: 10
        active: screen.showingPreview
        sourceComponent: AnamnesisFormPreviewScreen {
            name: screen.model.trimmedName()
            fields: screen.model.collectedFields()
            showComplaints: screen.model.showComplaints
            closeAction: () => screen.showingPreview = false
        }
    }
}
