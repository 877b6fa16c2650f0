import QtQuick
import Halvex

Pad { padLeft: 0; padTop: 24; padRight: 0; padBottom: 0 }
