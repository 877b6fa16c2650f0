import QtQuick
import Halvex

// The built-in privacy policy.
DetailScreen {
    id: screen
    objectName: "privacyScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    title: "Datenschutzerklärung"
    body: Component {
        Section {
            darkSurface: false
            padding: 16
            // Lines of a readable length on wide windows.
            PrivacyPolicySections { width: Math.min(parent.width, 760); x: (parent.width - width) / 2 }
        }
    }
}
