import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// The update screen: the program below the minimum version must be updated. Going back cannot leave it.
Rectangle {
    id: root
    objectName: "forceUpdateScreen"
    property string message: ""
    property string downloadsUrl: ""
    property var viewModel: ownViewModel
    readonly property string shownText: message.trim() !== ""
        ? message.trim()
        : "Diese Version von halvex wird nicht mehr unterstützt. Bitte aktualisiere die App, um weiterzuarbeiten."

    color: ThemeHelpers.canvasColor
    focus: true

    ForceUpdateViewModel { id: ownViewModel }

    function canLeave() { return false }
    Keys.onPressed: event => { event.accepted = event.key === Qt.Key_Escape || event.key === Qt.Key_Back }

    // The application below cannot be reached.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: wheel => wheel.accepted = true }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 560)
        spacing: 20

        TextTitleLarge {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Neue Version erforderlich"
        }
        TextBodyLarge {
            objectName: "forceUpdateText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.shownText
        }
        ButtonPrimary {
            objectName: "updateNowButton"
            Layout.alignment: Qt.AlignHCenter
            visible: !root.viewModel.downloadStarted
            label: "Jetzt aktualisieren"
            icon: Icons.Download
            pressAction: () => root.viewModel.openDownload(root.downloadsUrl)
        }
        ProgressRing {
            objectName: "downloadProgress"
            Layout.alignment: Qt.AlignHCenter
            visible: root.viewModel.downloadStarted
            color: ThemeHelpers.onPrimary
        }
        TextBodyMedium {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: root.viewModel.downloadStarted
            text: "Download gestartet — bitte im Browser abwarten und danach die heruntergeladene Datei ausführen. halvex kannst du währenddessen schließen."
        }
        ButtonOutlined {
            objectName: "retryDownloadButton"
            Layout.alignment: Qt.AlignHCenter
            visible: root.viewModel.downloadStarted && root.viewModel.retryEnabled
            label: "Erneut herunterladen"
            icon: Icons.Download
            pressAction: () => root.viewModel.openDownload(root.downloadsUrl)
        }
    }
}
