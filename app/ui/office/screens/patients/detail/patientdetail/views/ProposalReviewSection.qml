import QtQuick
import Halvex

// "Änderungswünsche": what the patient changed or added in the questionnaire, one row per field and
// one card per set of proposed complaints, with "Alle ablehnen" and "Alle übernehmen". Once nothing is
// left it keeps its last content while it fades out (500 ms), then closes its height (400 ms).
Item {
    id: root
    objectName: "proposalReviewSection"
    property QtObject viewModel: null
    readonly property alias review: review
    readonly property bool narrow: width < 420
    readonly property color foreground: card.foreground

    property bool fadingOut: false
    property bool collapsed: false
    readonly property bool shown: review.hadContent && !collapsed

    implicitHeight: shown ? card.height + 16 : 0
    height: implicitHeight
    clip: fadingOut || collapsed
    Behavior on height {
        enabled: root.fadingOut || root.collapsed
        NumberAnimation { duration: 400; easing.type: Easing.InOutQuad }
    }

    ProposalReviewModel {
        id: review
        viewModel: root.viewModel
        onChanged: root.updateFade()
    }

    function updateFade() {
        if (review.hasContent) {
            fadeAnimation.stop()
            fadingOut = false
            collapsed = false
            card.opacity = 1
        } else if (review.hadContent && !fadingOut && !collapsed) {
            Qt.callLater(() => {
                if (!review.hasContent && !root.fadingOut && !root.collapsed) {
                    root.fadingOut = true
                    fadeAnimation.start()
                }
            })
        }
    }
    Component.onCompleted: updateFade()

    NumberAnimation {
        id: fadeAnimation
        target: card
        property: "opacity"
        to: 0
        duration: 500
        easing.type: Easing.OutQuad
        onFinished: if (root.fadingOut && !root.collapsed) root.collapsed = true
    }

    Section {
        id: card
        objectName: "proposalReviewCard"
        width: parent.width
        visible: review.hadContent
        darkSurface: false
        padding: 16
        topPadding: 8
        title: "Änderungswünsche"
        subtitle: review.subtitle
        icon: 0xE745
        counter: review.openCount
        trailing: Component {
            Row {
                spacing: 4
                Icon {
                    codePoint: 0xEFD6
                    size: 16
                    color: card.foreground
                    anchors.verticalCenter: parent.verticalCenter
                }
                ThemedText {
                    objectName: "proposalTime"
                    textStyle: ThemeHelpers.bodySmall
                    text: review.relativeTime
                    color: card.foreground
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Column {
            width: parent.width
            spacing: 4
            Repeater {
                model: review.rows
                delegate: ProposalChangeItem {
                    required property var modelData
                    objectName: "proposalRow_" + modelData.key
                    width: parent.width
                    icon: modelData.icon
                    iconRounded: modelData.rounded
                    label: modelData.label
                    currentValue: modelData.oldValue
                    proposedValue: modelData.newValue
                    textColor: root.foreground
                    acceptAction: () => review.decideField(modelData.key, true)
                    rejectAction: () => review.decideField(modelData.key, false)
                }
            }
            Repeater {
                model: review.cards
                delegate: ComplaintProposalCard {
                    required property var modelData
                    objectName: modelData.key
                    width: parent.width
                    review: root.review
                    card: modelData
                    textColor: root.foreground
                }
            }
            Item { width: 1; height: 8 }
            Row {
                objectName: "proposalButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                ButtonOutlined {
                    objectName: "rejectAllProposals"
                    label: root.narrow ? "Ablehnen" : "Alle ablehnen"
                    icon: root.narrow ? 0 : 0xE5CD
                    textColor: root.foreground
                    pressAction: () => review.rejectAllProposals()
                }
                ButtonPrimary {
                    objectName: "acceptAllProposals"
                    label: root.narrow ? "Übernehmen" : "Alle übernehmen"
                    icon: root.narrow ? 0 : 0xE877
                    pressAction: () => review.acceptAllRemaining()
                }
            }
        }
    }
}
