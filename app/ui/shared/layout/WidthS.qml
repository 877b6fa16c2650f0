import QtQuick

SpacerBox { boxWidth: 8; boxHeight: 0 }
