import QtQuick
import Halvex

ThemedText {
    // The older name of onPrimaryContainer.
    property bool useOnPrimaryContainer: false
    onPrimaryContainer: useOnPrimaryContainer
    textStyle: ThemeHelpers.bodyLarge
}
