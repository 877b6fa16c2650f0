import QtQuick
import Halvex

Item { LogoutOverlayView {} }
