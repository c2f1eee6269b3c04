import QtQuick

// The colour dot of a body system.
Rectangle {
    property color swatch: "#D1C7AD"
    width: 18
    height: 18
    radius: 9
    color: swatch
    border.width: 1
    border.color: "#E3DFD6"
}
