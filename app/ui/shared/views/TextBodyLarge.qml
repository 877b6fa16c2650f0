import QtQuick
import Halvex

// With useOnPrimaryContainer the style in the on-primary-container colour.
ThemedText {
    property bool useOnPrimaryContainer: false
    textStyle: useOnPrimaryContainer ? ThemeHelpers.bodyLargeOnPrimaryContainer : ThemeHelpers.bodyLarge
}
