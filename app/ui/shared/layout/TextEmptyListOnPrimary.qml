import QtQuick
import Halvex

// The empty-list message on dark cards, in the on-primary colour.
TextEmptyList {
    color: ThemeHelpers.onPrimary
}
