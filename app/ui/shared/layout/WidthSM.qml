import QtQuick

SpacerBox { boxWidth: 12; boxHeight: 0 }
