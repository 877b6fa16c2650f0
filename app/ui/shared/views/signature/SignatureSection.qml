import QtQuick
import Halvex

// The patient's signature: the place with today's date, the drawing area (or, while locked, the hint
// to read first) and the line with the result of the check. Every finished stroke hands an image of
// everything drawn so far (PNG, pixel ratio 2, transparent) to signedAction; "Löschen" empties the field
// and calls clearAction. signatureImage: a "data:" address of a signature the caller already holds,
// shown until the first new stroke; taken once, when the field is created.
Section {
    id: root
    objectName: "signatureSection"
    property var signedAction: null
    property var clearAction: null
    property string signatureImage: ""
    property bool locked: false
    property string place: ""
    property var placeChangedAction: null
    // "idle", "checking", "accepted" or "rejected".
    property string status: "idle"
    property bool formal: false

    property string heldImage: ""
    readonly property bool hasContent: painter.strokeCount > 0 || painter.drawing || heldImage !== ""
    readonly property color ink: ThemeHelpers.onPrimaryContainer

    title: "Unterschrift"
    subtitle: "Patient"
    icon: 0xE746
    color: ThemeHelpers.primaryContainer
    alpha: 250
    padding: 16

    Component.onCompleted: {
        heldImage = signatureImage
        placeController.text = place
    }

    TextController { id: placeController }

    Column {
        width: parent.width
        spacing: 12

        Row {
            width: parent.width
            spacing: 12
            Icon { codePoint: 0xE0C8; size: 24; anchors.verticalCenter: parent.verticalCenter; color: root.ink }
            FieldText {
                id: placeField
                objectName: "signaturePlace"
                width: parent.width - 36 - dateText.width - 12
                label: "Ort"
                controller: placeController
                keyboardType: Qt.ImhNoPredictiveText
                onEdited: text => { if (root.placeChangedAction) root.placeChangedAction(text) }
            }
            TextBodyMedium {
                id: dateText
                objectName: "signatureDate"
                anchors.verticalCenter: parent.verticalCenter
                color: root.ink
                text: Qt.formatDate(new Date(SelectionRules.nowMs()), "dd.MM.yyyy")
            }
        }

        Item {
            objectName: "signatureLockHint"
            visible: root.locked
            width: parent.width
            height: 140
            Column {
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8
                Icon { codePoint: Icons.Lock; size: 28; color: root.ink; anchors.horizontalCenter: parent.horizontalCenter }
                TextBodyMedium {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: root.ink
                    text: root.formal ? "Bitte lesen Sie erst alle Dokumente bis zum Ende durch."
                                      : "Bitte lies erst alle Dokumente bis zum Ende durch."
                }
            }
        }

        Rectangle {
            id: area
            objectName: "signatureArea"
            visible: !root.locked
            width: parent.width
            height: 140
            radius: 12
            color: ThemeHelpers.withAlpha("white", 0.55)
            border.color: ThemeHelpers.withAlpha(root.ink, 0.25)

            Image {
                objectName: "signatureHeldImage"
                anchors.fill: parent
                visible: root.heldImage !== "" && painter.strokeCount === 0 && !painter.drawing
                source: root.heldImage
                fillMode: Image.PreserveAspectFit
                asynchronous: false
            }
            SignaturePainter {
                id: painter
                objectName: "signaturePainter"
                anchors.fill: parent
                inkColor: root.ink
                hintEnabled: root.heldImage === ""
            }
            MouseArea {
                objectName: "signatureInput"
                anchors.fill: parent
                cursorShape: Qt.CrossCursor
                preventStealing: true
                onPressed: mouse => {
                    root.heldImage = ""
                    painter.beginStroke(mouse.x, mouse.y)
                }
                onPositionChanged: mouse => painter.extendStroke(mouse.x, mouse.y)
                onReleased: {
                    if (painter.endStroke()) root._captureAfterFrame()
                }
                onCanceled: {
                    if (painter.endStroke()) root._captureAfterFrame()
                }
            }
            ButtonSecondary {
                objectName: "signatureClear"
                visible: painter.strokeCount > 0 || root.heldImage !== ""
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                label: "Löschen"
                pressAction: () => root.clear()
            }
        }

        Row {
            objectName: "signatureStatus"
            // Its room is kept while idle: the field does not change its height with the check.
            opacity: root.status !== "idle" ? 1 : 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            readonly property color tint: root.status === "accepted" ? "#318843"
                                        : root.status === "rejected" ? "#C34A36" : root.ink
            Icon {
                size: 18
                color: parent.tint
                anchors.verticalCenter: parent.verticalCenter
                codePoint: root.status === "accepted" ? 0xE86C : root.status === "rejected" ? Icons.Error : 0xEA5B
            }
            TextBodySmall {
                objectName: "signatureStatusText"
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                color: parent.tint
                text: root.status === "checking" ? "Unterschrift wird geprüft …"
                    : root.status === "accepted" ? "Unterschrift erkannt."
                    : root.status === "rejected"
                      ? (root.formal ? "Das sieht nicht nach einer Unterschrift aus. Bitte unterschreiben Sie mit Ihrem Namen."
                                     : "Das sieht nicht nach einer Unterschrift aus. Bitte unterschreibe mit deinem Namen.")
                      : ""
            }
        }
    }

    function clear() {
        painter.clear()
        heldImage = ""
        if (clearAction) clearAction()
    }

    // The image of the layer once the frame with the finished stroke is on screen.
    property bool _capturePending: false
    function _captureAfterFrame() {
        const w = root.Window.window
        if (!w) { _deliverCapture(); return }
        _capturePending = true
    }
    function _deliverCapture() {
        _capturePending = false
        const png = painter.capture()
        if (png.byteLength > 0 && signedAction) signedAction(png)
    }
    Connections {
        target: root.Window.window
        enabled: root._capturePending
        function onFrameSwapped() { root._deliverCapture() }
    }
}
