import QtQuick
import Halvex

// The forward button (right chevron) with the given action.
ButtonIcon {
    icon: Icons.ChevronRight
}
