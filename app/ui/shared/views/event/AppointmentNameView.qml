import QtQuick
import Halvex

// The patient's name in one of its renderings (the model's nameFull, nameShort, initials,
// initialsStacked): small body text, centred, cut with an ellipsis. Stacked initials always take
// two lines and do not wrap.
TileFace {
    id: root
    property var model: null
    // "full", "short", "initials" or "initialsStacked"
    property string variant: "full"
    property int lines: 1
    readonly property bool stacked: variant === "initialsStacked"

    objectName: "appointmentName"
    text: !model ? "" : variant === "full" ? model.nameFull : variant === "short" ? model.nameShort
                       : variant === "initials" ? model.initials : model.initialsStacked
    font: ThemeHelpers.styledFont(ThemeHelpers.bodySmallOnSecondary)
    textColor: model && model.textColor !== undefined ? model.textColor : ThemeHelpers.bodySmallOnSecondary.color
    maximumLineCount: stacked ? 2 : lines
    wrap: !stacked
}
