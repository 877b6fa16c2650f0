import QtQuick

SpacerBox { boxWidth: 0; boxHeight: 16 }
