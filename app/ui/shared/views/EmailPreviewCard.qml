import QtQuick
import QtQuick.Layouts
import Halvex

// A mail as the patient's inbox shows it: sender row with avatar, subject, body and footer. Body and
// footer are HTML; both pass the mail sanitiser before they are shown (the text view runs no scripts
// and loads nothing).
Rectangle {
    id: root
    required property string recipientName
    required property string recipientEmail
    required property string subject
    required property string bodyHtml
    property string footerHtml: ""
    property string dateText: ""
    property string avatarLabel: ""
    property string displayName: ""
    property string addressLine: ""
    property int addressMaxLines: 2

    readonly property string shownInitials: avatarLabel !== "" ? avatarLabel : EmailPreview.initials(recipientName)
    readonly property color sectionTextColor: ThemeHelpers.onSurface
    readonly property int bodyPixelSize: ThemeHelpers.bodyMedium.pixelSize > 0 ? ThemeHelpers.bodyMedium.pixelSize : 16
    // Rich text ignores linkColor: links take the section's text colour through a style sheet of our own.
    readonly property string linkStyle: "<style>a { color: " + sectionTextColor + "; }</style>"
    readonly property alias bodyItem: body
    readonly property alias footerItem: footer

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 32
    radius: 24
    color: ThemeHelpers.withAlpha("white", 0.08)
    border.width: 1
    border.color: ThemeHelpers.withAlpha("white", 0.12)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        TextTitleMedium {
            text: "Vorschau"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
        }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            Rectangle {
                id: avatar
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: ThemeHelpers.secondaryColor
                Layout.alignment: Qt.AlignTop
                TextTitleSmall {
                    anchors.centerIn: parent
                    text: root.shownInitials
                    color: ThemeHelpers.onSecondary
                    maxLines: 1
                    wrapMode: Text.NoWrap
                }
            }

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                TextTitleMedium {
                    objectName: "previewName"
                    text: root.displayName !== "" ? root.displayName : root.recipientName
                    maxLines: 1
                    wrapMode: Text.NoWrap
                    Layout.fillWidth: true
                }
                TextBodyMedium {
                    objectName: "previewAddress"
                    text: root.addressLine !== "" ? root.addressLine : root.recipientEmail
                    maxLines: root.addressMaxLines
                    wrapMode: Text.WrapAnywhere
                    color: ThemeHelpers.withAlpha(root.sectionTextColor, 0.75)
                    Layout.fillWidth: true
                }
            }

            TextBodyMedium {
                objectName: "previewDate"
                visible: root.dateText !== ""
                text: root.dateText
                maxLines: 1
                wrapMode: Text.NoWrap
                color: ThemeHelpers.withAlpha(root.sectionTextColor, 0.75)
                Layout.leftMargin: 16 - parent.spacing
                Layout.alignment: Qt.AlignTop
            }
        }

        TextTitleMedium {
            objectName: "previewSubject"
            text: root.subject
            Layout.fillWidth: true
            Layout.topMargin: 24
        }

        Text {
            id: body
            objectName: "previewBody"
            text: root.linkStyle + EmailPreview.renderableHtml(root.bodyHtml)
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            color: root.sectionTextColor
            font.family: ThemeHelpers.bodyMedium.font.family
            font.pixelSize: root.bodyPixelSize
            padding: 0
            Layout.fillWidth: true
            Layout.topMargin: 16
        }

        Rectangle {
            id: footer
            objectName: "previewFooter"
            visible: root.footerHtml.trim() !== ""
            color: "transparent"
            radius: 16
            clip: true
            implicitHeight: footerText.implicitHeight
            Layout.fillWidth: true
            Layout.topMargin: 16
            Text {
                id: footerText
                width: parent.width
                text: footer.visible ? root.linkStyle + EmailPreview.renderableHtml(root.footerHtml) : ""
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                color: root.sectionTextColor
                font.family: ThemeHelpers.bodyMedium.font.family
                font.pixelSize: root.bodyPixelSize
                padding: 0
            }
        }
    }
}
