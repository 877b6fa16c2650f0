import QtQuick

SpacerBox { boxWidth: 4; boxHeight: 0 }
