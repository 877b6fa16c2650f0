import QtQuick

SpacerBox { boxWidth: 16; boxHeight: 0 }
