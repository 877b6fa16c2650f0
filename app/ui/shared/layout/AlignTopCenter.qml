import QtQuick

AlignBox { alignment: Qt.AlignTop | Qt.AlignHCenter }
