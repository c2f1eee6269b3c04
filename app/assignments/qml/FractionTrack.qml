import QtQuick

// A switch-like pill whose knob position and colour show a fraction from 0 to 1.
Rectangle {
    id: track
    property real fraction: 0
    readonly property real t: Math.max(0, Math.min(1, fraction))
    width: 28
    height: 16
    radius: 8
    color: Qt.rgba(0xE3 / 255 + (0x1E - 0xE3) / 255 * t,
                   0xDF / 255 + (0x3A - 0xDF) / 255 * t,
                   0xD6 / 255 + (0x6C - 0xD6) / 255 * t, 1)
    Rectangle {
        objectName: "fractionKnob"
        width: 12
        height: 12
        radius: 6
        color: "#FFFFFF"
        anchors.verticalCenter: parent.verticalCenter
        // Inside an inset of 2: left edge at t = 0, right edge at t = 1.
        x: 2 + (track.width - 4 - width) * track.t
    }
}
