import QtQuick
import QtQuick.Layouts
import Halvex

// Shown to a signed-in user whose session names no practice; the only action is to sign out.
Rectangle {
    id: screen
    objectName: "noOfficeScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    readonly property NoOfficeViewModel viewModel: vm

    color: ThemeHelpers.canvasColor

    NoOfficeViewModel { id: vm }
    Component.onCompleted: vm.attachContext(screen)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 560)
        spacing: 16

        TextTitleLarge {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Keiner Praxis zugewiesen"
        }
        TextBodyMedium {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Du musst von einer Praxis eingeladen werden, um den Praxisteil von halvex verwenden zu können."
        }
        TextBodyMedium {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Wenn du eine Praxis hast und halvex verwenden möchtest, gehe bitte auf " + LoginSupport.makerWebAddress
                  + " und nimm mit uns Kontakt auf."
        }
        ButtonPrimary {
            objectName: "logoutButton"
            Layout.alignment: Qt.AlignHCenter
            label: "Ausloggen"
            pressAction: () => vm.logout()
        }
    }
}
