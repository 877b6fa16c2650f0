import QtQuick
import Halvex

// "Empfehlungen": the contacts the patient recommended in the questionnaire, each with its pill
// "Offen" or "Kontaktiert" (a tap switches it). With open ones the card is plain with their count.
Section {
    id: root
    property PatientDetailPage model: null
    readonly property var f: model ? model.form : ({})
    readonly property int openCount: f.openReferrals || 0

    title: "Empfehlungen"
    subtitle: "Aus dem Fragebogen"
    icon: 0xE7FE
    darkSurface: openCount === 0
    borderColor: openCount > 0 ? "white" : defaultBorderColor
    counter: openCount
    padding: 16

    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: root.f.referrals || []
            delegate: Item {
                required property var modelData
                required property int index
                width: parent.width
                height: Math.max(texts.height, pill.height)
                Column {
                    id: texts
                    width: parent.width - pill.width - 8
                    TextTitleSmall {
                        width: parent.width
                        text: modelData.name
                        color: root.foreground
                    }
                    TextBodySmall {
                        visible: modelData.contact !== ""
                        width: parent.width
                        text: modelData.contact
                        color: root.foreground
                    }
                }
                StatusPill {
                    id: pill
                    objectName: "referralPill"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    label: modelData.contacted ? "Kontaktiert" : "Offen"
                    color: modelData.contacted ? "#318843" : "#C34A36"
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.toggleReferral(index)
                    }
                }
            }
        }
    }
}
