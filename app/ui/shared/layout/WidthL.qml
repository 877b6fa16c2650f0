import QtQuick

SpacerBox { boxWidth: 24; boxHeight: 0 }
