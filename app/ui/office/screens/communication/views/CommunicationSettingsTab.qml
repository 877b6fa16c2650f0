import QtQuick
import Halvex

// "Einstellungen" of the messages screen: the messaging switch, the automatic patient mails, the
// built-in templates and the e-mail footer. The tab scrolls as a whole.
Flickable {
    id: root
    objectName: "communicationSettingsTab"
    property CommunicationViewModel viewModel: null
    property int revision: 0
    readonly property bool loading: revision >= 0 && viewModel ? viewModel.state.isLoading : true
    readonly property bool editing: revision >= 0 && viewModel ? viewModel.state.isEditingFooterHtml : false
    readonly property bool saving: revision >= 0 && viewModel ? viewModel.state.isSavingFooterHtml : false
    readonly property var tiles: viewModel ? viewModel.templateTiles() : []
    readonly property MailAutomationModel automation: viewModel ? viewModel.mailSettings : null

    contentHeight: content.height + 44
    clip: true

    Component.onCompleted: if (automation) automation.attach(root)
    onAutomationChanged: if (automation) automation.attach(root)

    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        spacing: 16

        MessagingKillSwitchSection {
            width: parent.width
            model: root.automation
        }
        PatientMailAutomationSection {
            width: parent.width
            model: root.automation
        }
        Section {
            objectName: "templateSection"
            width: parent.width
            title: "E-Mail-Vorlagen"
            subtitle: "Vorlagen verwalten"
            icon: 0xE158
            padding: 16
            Item {
                width: parent.width
                height: root.loading ? 64 : tileFlow.height
                ProgressRing {
                    objectName: "templateProgress"
                    visible: root.loading
                    width: 40
                    height: 40
                    anchors.centerIn: parent
                }
                Flow {
                    id: tileFlow
                    visible: !root.loading
                    width: parent.width
                    spacing: 16
                    Repeater {
                        model: root.tiles
                        Rectangle {
                            required property var modelData
                            required property int index
                            objectName: "templateTile"
                            width: Math.min(tileTitle.implicitWidth + 32, tileFlow.width)
                            height: 56
                            radius: 16
                            color: ThemeHelpers.secondaryColor
                            TextTitleSmall {
                                id: tileTitle
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, tileFlow.width - 32)
                                text: parent.modelData.title
                                color: ThemeHelpers.onSecondary
                                maxLines: 1
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.viewModel.openTemplate(parent.index)
                            }
                        }
                    }
                }
            }
        }
        Section {
            objectName: "footerSection"
            width: parent.width
            title: "E-Mail-Footer (HTML)"
            subtitle: "E-Mail-Signatur"
            icon: 0xE86F
            padding: 16
            Column {
                width: parent.width
                spacing: 8
                Rectangle {
                    objectName: "footerPreview"
                    visible: !root.editing
                    width: parent.width
                    height: visible ? previewText.implicitHeight + 24 : 0
                    color: "white"
                    radius: 12
                    border.width: 1
                    border.color: ThemeHelpers.secondaryColor
                    Text {
                        id: previewText
                        objectName: "footerPreviewText"
                        x: 12
                        y: 12
                        width: parent.width - 24
                        // Already sanitised by the view model; rich text runs no scripts and loads nothing.
                        text: root.revision >= 0 && root.viewModel ? root.viewModel.footerPreview() : ""
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        color: "#1f1f1f"
                        font.family: ThemeHelpers.bodyMedium.font.family
                    }
                }
                ButtonSecondary {
                    objectName: "footerEditButton"
                    visible: !root.editing
                    label: "Footer bearbeiten"
                    icon: Icons.Edit
                    pressAction: () => DialogHost.showDialog("qrc:/qt/qml/Halvex/ui/office/screens/communication/views/FooterEditChoiceDialog.qml", { viewModel: root.viewModel })
                }
                FieldInput {
                    objectName: "footerHtmlField"
                    visible: root.editing
                    width: parent.width
                    label: "Footer HTML"
                    controller: root.viewModel ? root.viewModel.footerHtml : null
                    minLines: 6
                    maxLines: 12
                    monospace: true
                }
                Row {
                    visible: root.editing
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    ButtonPrimary {
                        objectName: "footerSaveButton"
                        label: root.saving ? "Speichert..." : "Speichern"
                        pressAction: root.saving ? null : () => root.viewModel.saveFooter()
                    }
                    ButtonOutlined {
                        objectName: "footerCancelButton"
                        label: "Abbrechen"
                        pressAction: root.saving ? null : () => root.viewModel.cancelEditingFooterHtml()
                    }
                }
            }
        }
    }
}
