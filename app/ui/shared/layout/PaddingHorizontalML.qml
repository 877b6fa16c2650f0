import QtQuick
import Halvex

Pad { padLeft: 20; padTop: 0; padRight: 20; padBottom: 0 }
