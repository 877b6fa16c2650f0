import QtQuick
import Halvex

// "Fragebogen-PIN": whether the practice has a questionnaire PIN, and for an admin the way to set or
// change it. Without a PIN the card counts one open step and says so; with one it is highlighted.
Section {
    id: root
    objectName: "questionnairePinSection"

    property bool hasPin: false
    property bool isAdmin: false
    // function().
    property var setPinAction: null

    title: "Fragebogen-PIN"
    subtitle: "Schutz, wenn der Patient das Gerät hat"
    icon: 0xF045
    padding: 16
    color: hasPin ? ThemeHelpers.primaryColor : "transparent"
    counter: hasPin ? 0 : 1

    Column {
        width: parent.width
        spacing: 12
        TextBodyMedium {
            width: parent.width
            text: "Nach einem Fragebogen fragt das Gerät diesen PIN ab, bevor der Sperrbildschirm mit den Namen des Teams erscheint. Ohne PIN lässt sich kein Fragebogen starten."
            color: root.foreground
        }
        StatusPill {
            objectName: "questionnairePinMissing"
            visible: !root.hasPin
            label: "Noch kein PIN vergeben"
            color: "#C34A36"
            icon: Icons.Warning
        }
        ButtonSecondary {
            objectName: "questionnairePinButton"
            label: root.hasPin ? "PIN ändern" : "PIN vergeben"
            icon: Icons.Lock
            disabledHint: root.isAdmin ? "" : "Nur Admins vergeben den Fragebogen-PIN."
            pressAction: () => { if (typeof root.setPinAction === "function") root.setPinAction() }
        }
    }
}
