import QtQuick

AlignBox { alignment: Qt.AlignBottom | Qt.AlignHCenter }
