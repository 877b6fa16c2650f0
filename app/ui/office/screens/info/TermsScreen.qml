import QtQuick
import Halvex

// The built-in terms of use.
DetailScreen {
    id: screen
    objectName: "termsScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    title: "Nutzungsbedingungen"
    body: Component {
        Section {
            darkSurface: false
            padding: 16
            // Lines of a readable length on wide windows.
            TermsSections { width: Math.min(parent.width, 760); x: (parent.width - width) / 2 }
        }
    }
}
