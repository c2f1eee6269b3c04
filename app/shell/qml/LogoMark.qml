import QtQuick
import Veltrisa.App

// The app's mark: a ring with a gold four-point diamond, its lower right quarter in ink.
LogoMarkPainter {
    property real size: 44
    width: size
    height: size
    Accessible.ignored: true
}
