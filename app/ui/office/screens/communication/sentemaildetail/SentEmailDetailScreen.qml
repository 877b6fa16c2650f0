import QtQuick
import Halvex

// One logged e-mail as the patient got it: avatar, recipients and time, the subject, the body with its
// call-to-action links drawn as buttons (no link reacts), the practice's footer in its own rounded block
// and the invoice attachment to save. Read-only; "Schließen" closes it.
StackedDetailScreen {
    id: screen
    objectName: "sentEmailDetailScreen"
    property string routeName: "SentEmailDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property SentEmailDetailViewModel model: SentEmailDetailViewModel {}
    readonly property color textColor: ThemeHelpers.onPrimary
    readonly property int bodyPixelSize: ThemeHelpers.bodyMedium.pixelSize > 0 ? ThemeHelpers.bodyMedium.pixelSize : 16
    readonly property string bodyStyle: "<style>body { margin: 0; padding: 0; }</style>"
    readonly property string footerStyle: "<style>body { margin: 0; padding: 0; line-height: 1.2; } "
                                          + "p { margin-top: 0; margin-bottom: 2px; padding: 0; } div { margin: 0; padding: 0; }</style>"

    viewModel: model
    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    detailBuilder: Component {
        DetailScreen {
            readonly property SentEmailDetailViewModel m: screen.model
            heroTag: m ? m.pageId : ""
            breadcrumbId: m ? m.pageId : ""
            title: "E-Mail"
            backgroundImage: "assets/images/background/office.webp"
            primaryActionLabel: "Schließen"
            primaryActionIcon: Icons.Close
            primaryAction: () => screen.popPage()
            body: Component {
                Section {
                    id: card
                    objectName: "sentEmailCard"
                    readonly property SentEmailDetailViewModel m: screen.model
                    width: parent ? parent.width : 0
                    padding: 16
                    Column {
                        width: parent.width
                        spacing: 0
                        Row {
                            id: header
                            width: parent.width
                            spacing: 12
                            Rectangle {
                                objectName: "sentEmailAvatar"
                                width: 40
                                height: 40
                                radius: 20
                                color: ThemeHelpers.secondaryColor
                                TextTitleSmall {
                                    objectName: "sentEmailAvatarLabel"
                                    anchors.centerIn: parent
                                    text: card.m ? card.m.avatarLabel : ""
                                    color: ThemeHelpers.onSecondary
                                    maxLines: 1
                                    wrapMode: Text.NoWrap
                                }
                            }
                            Column {
                                width: header.width - 40 - 4 - date.width - 3 * header.spacing
                                spacing: 2
                                TextTitleMedium {
                                    objectName: "sentEmailTitle"
                                    width: parent.width
                                    text: card.m ? card.m.headerTitle : ""
                                    color: screen.textColor
                                }
                                TextBodyMedium {
                                    objectName: "sentEmailAddresses"
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: card.m ? card.m.headerAddresses : ""
                                    color: ThemeHelpers.withAlpha(screen.textColor, 0.75)
                                }
                            }
                            Item { width: 4; height: 1 }
                            TextBodyMedium {
                                id: date
                                objectName: "sentEmailDate"
                                text: card.m ? card.m.dateText : ""
                                color: ThemeHelpers.withAlpha(screen.textColor, 0.75)
                                maxLines: 1
                                wrapMode: Text.NoWrap
                            }
                        }
                        Item { width: 1; height: 24 }
                        TextTitleMedium {
                            objectName: "sentEmailSubject"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: card.m ? card.m.subject : ""
                            color: screen.textColor
                        }
                        Item { width: 1; height: 8; visible: personalized.visible }
                        TextBodySmall {
                            id: personalized
                            objectName: "sentEmailPersonalized"
                            visible: card.m !== null && card.m.isPersonalized
                            width: parent.width
                            wrapMode: Text.WordWrap
                            opacity: 0.85
                            color: screen.textColor
                            text: "Diese Sammel-E-Mail wurde pro Empfänger personalisiert. Die Vorschau zeigt ein Beispiel."
                        }
                        Item { width: 1; height: 16 }
                        Column {
                            objectName: "sentEmailBody"
                            width: parent.width
                            Repeater {
                                model: card.m ? card.m.bodySegments : []
                                delegate: Item {
                                    id: segment
                                    required property var modelData
                                    width: parent.width
                                    height: modelData.isButton ? button.height + 10 : html.implicitHeight
                                    Text {
                                        id: html
                                        objectName: "sentEmailBodyText"
                                        visible: !segment.modelData.isButton
                                        width: parent.width
                                        text: visible ? screen.bodyStyle + segment.modelData.html : ""
                                        textFormat: Text.RichText
                                        wrapMode: Text.Wrap
                                        color: screen.textColor
                                        font.family: ThemeHelpers.bodyMedium.font.family
                                        font.pixelSize: screen.bodyPixelSize
                                    }
                                    Rectangle {
                                        id: button
                                        objectName: "sentEmailButton"
                                        visible: segment.modelData.isButton
                                        y: 10
                                        width: Math.min(parent.width, label.implicitWidth + 48)
                                        height: label.implicitHeight + 20
                                        radius: 6
                                        color: "#06675F"
                                        Text {
                                            id: label
                                            objectName: "sentEmailButtonLabel"
                                            anchors.centerIn: parent
                                            width: Math.min(implicitWidth, parent.width - 48)
                                            text: segment.modelData.label
                                            color: "white"
                                            font.bold: true
                                            font.family: ThemeHelpers.bodyMedium.font.family
                                            font.pixelSize: screen.bodyPixelSize
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                        Item { width: 1; height: 16; visible: footer.visible }
                        Rectangle {
                            id: footer
                            objectName: "sentEmailFooter"
                            visible: card.m !== null && card.m.footerHtml !== ""
                            width: parent.width
                            height: footerText.implicitHeight
                            radius: 16
                            clip: true
                            color: "transparent"
                            Text {
                                id: footerText
                                width: parent.width
                                text: footer.visible ? screen.footerStyle + card.m.footerHtml : ""
                                textFormat: Text.RichText
                                wrapMode: Text.Wrap
                                color: screen.textColor
                                font.family: ThemeHelpers.bodyMedium.font.family
                                font.pixelSize: screen.bodyPixelSize
                            }
                        }
                        Column {
                            objectName: "sentEmailAttachment"
                            visible: card.m !== null && card.m.hasInvoiceAttachment
                            width: parent.width
                            topPadding: 24
                            spacing: 8
                            TextTitleSmall { text: "Anhang"; color: screen.textColor }
                            Rectangle {
                                width: parent.width
                                height: 72
                                radius: 16
                                color: "transparent"
                                border.width: 1
                                border.color: ThemeHelpers.withAlpha(screen.textColor, 0.2)
                                Row {
                                    x: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 16
                                    Icon { codePoint: 0xE415; color: screen.textColor; anchors.verticalCenter: parent.verticalCenter }
                                    TextBodyMedium {
                                        text: "Rechnung (PDF)"
                                        color: screen.textColor
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                ProgressRing {
                                    objectName: "sentEmailDownloading"
                                    visible: card.m !== null && card.m.state.isDownloading
                                    width: 20
                                    height: 20
                                    anchors.right: parent.right
                                    anchors.rightMargin: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                ButtonSecondary {
                                    objectName: "sentEmailDownload"
                                    visible: card.m !== null && !card.m.state.isDownloading
                                    label: "Herunterladen"
                                    icon: Icons.Download
                                    anchors.right: parent.right
                                    anchors.rightMargin: 16
                                    anchors.verticalCenter: parent.verticalCenter
                                    pressAction: () => card.m.download()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
