import QtQuick
import Halvex

// "Werte aus dem Rezept übernehmen": each difference between the prescription's patient data and the
// patient record, to take over or reject, one by one or all. When the last one is gone the card fades
// out and then shrinks to nothing; a difference that shows up again brings it back.
Item {
    id: root
    objectName: "patientDiffSection"
    // Maps of "key", "label", "icon", "patientVal" and "prescriptionVal", in display order.
    property var diffs: []
    property var applyAction: null        // (key)
    property var dismissAction: null      // (key)
    property var applyAllAction: null     // (keys)
    property var dismissAllAction: null   // (keys)
    property int fadeDuration: 500
    property int collapseDuration: 400

    property bool shownBefore: false
    property bool fading: false
    property bool collapsed: false
    property var lastShown: []
    readonly property var keys: lastShown.map(d => d.key)
    // Below 420 px of row width the buttons read "Ablehnen" and "Übernehmen" without icons.
    readonly property bool compactButtons: buttonRow.availableWidth < 420
    readonly property alias card: card

    implicitWidth: 360
    implicitHeight: !shownBefore || collapsed ? 0 : card.implicitHeight
    clip: fading || collapsed
    Behavior on implicitHeight {
        enabled: root.fading || root.collapsed
        NumberAnimation { duration: root.collapseDuration; easing.type: Easing.InOutQuad }
    }

    onDiffsChanged: refresh()
    Component.onCompleted: refresh()

    function refresh() {
        const list = diffs || []
        if (list.length > 0) {
            fadeOut.stop()
            shownBefore = true
            fading = false
            collapsed = false
            card.opacity = 1
            lastShown = list
        } else if (shownBefore && !fading && !collapsed) {
            // After the current frame, unless a difference came back meanwhile.
            Qt.callLater(() => {
                if ((root.diffs || []).length === 0 && !root.fading && !root.collapsed) {
                    root.fading = true
                    fadeOut.start()
                }
            })
        }
    }

    NumberAnimation {
        id: fadeOut
        target: card
        property: "opacity"
        to: 0
        duration: root.fadeDuration
        easing.type: Easing.OutCubic
        onFinished: if (root.fading && !root.collapsed) root.collapsed = true
    }

    Section {
        id: card
        objectName: "patientDiffCard"
        visible: root.shownBefore && !root.collapsed
        width: root.width
        anchors.horizontalCenter: parent.horizontalCenter
        borderColor: "white"
        padding: 16

        Column {
            width: parent.width
            spacing: 10

            Item {
                width: parent.width
                height: Math.max(title.implicitHeight, pill.height)
                TextTitleMedium {
                    id: title
                    anchors.left: parent.left
                    anchors.right: pill.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Werte aus dem Rezept übernehmen"
                    color: ThemeHelpers.onPrimary
                    wrapMode: Text.WordWrap
                }
                Rectangle {
                    id: pill
                    objectName: "patientDiffCount"
                    property int count: root.lastShown.length
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 24
                    width: Math.max(24, countText.implicitWidth + 14)
                    radius: height / 2
                    color: ThemeHelpers.error
                    Text {
                        id: countText
                        anchors.centerIn: parent
                        text: pill.count
                        color: "white"
                        font.bold: true
                        font.pixelSize: 13
                    }
                }
            }
            TextBodyMedium {
                width: parent.width
                text: "Diese Werte stehen im Rezept und können auf die Stammdaten des Patienten übertragen werden."
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Repeater {
                model: root.lastShown
                delegate: ProposalChangeItem {
                    required property var modelData
                    objectName: "patientDiff_" + modelData.key
                    width: parent.width
                    icon: modelData.icon
                    label: modelData.label
                    currentValue: modelData.patientVal
                    proposedValue: modelData.prescriptionVal
                    acceptAction: root.applyAction ? () => root.applyAction(modelData.key) : null
                    rejectAction: root.dismissAction ? () => root.dismissAction(modelData.key) : null
                }
            }
            Item {
                id: buttonRow
                objectName: "patientDiffButtons"
                readonly property real availableWidth: width
                width: parent.width
                height: buttons.implicitHeight
                Row {
                    id: buttons
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    ButtonOutlined {
                        objectName: "dismissAllDiffs"
                        label: root.compactButtons ? "Ablehnen" : "Alle ablehnen"
                        icon: root.compactButtons ? 0 : Icons.Close
                        pressAction: root.dismissAllAction ? () => root.dismissAllAction(root.keys) : null
                    }
                    ButtonPrimary {
                        objectName: "applyAllDiffs"
                        label: root.compactButtons ? "Übernehmen" : "Alle übernehmen"
                        icon: root.compactButtons ? 0 : 0xE877  // done_all
                        pressAction: root.applyAllAction ? () => root.applyAllAction(root.keys) : null
                    }
                }
            }
        }
    }
}
