import QtQuick

// A translucent fingertip circle centred at a relative position of the space it fills.
Item {
    id: marker
    property real px: 0.5
    property real py: 0.5
    property bool pressed: false
    readonly property real diameter: pressed ? 22.1 : 26
    clip: true
    // A soft dark halo stands in for the blurred shadow: rings fading outwards over 8 px.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            width: marker.diameter + 4 * (index + 1)
            height: width
            radius: width / 2
            x: marker.px * marker.width - width / 2
            y: marker.py * marker.height - height / 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(0, 0, 0, 0.6 * (0.35 - index * 0.08))
        }
    }
    Rectangle {
        id: dot
        objectName: "touchDot"
        width: marker.diameter
        height: marker.diameter
        radius: width / 2
        x: marker.px * marker.width - width / 2
        y: marker.py * marker.height - height / 2
        color: Qt.rgba(1, 1, 1, 0.32)
        border.color: "#FFFFFF"
        border.width: 2.5
    }
}
