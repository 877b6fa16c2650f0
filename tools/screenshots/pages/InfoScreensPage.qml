import QtQuick
import Halvex

// One of the information screens by name (privacy, licences, style guide).
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property string screenName: ""
    Loader {
        anchors.fill: parent
        active: page.screenName !== ""
        source: page.screenName === "" ? "" : "qrc:/qt/qml/Halvex/ui/office/screens/info/" + page.screenName + ".qml"
    }
}
