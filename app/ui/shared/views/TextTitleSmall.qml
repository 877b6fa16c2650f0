import QtQuick
import Halvex

ThemedText {
    textStyle: ThemeHelpers.titleSmall
}
