import QtQuick
import Veltrisa.App

// An amber ring pulsing over one 3D point of the view below it. Fill the 3D view with it;
// it follows the point when the camera or the layout changes, draws nothing while the point
// has no place on screen and lets every pointer event through to the view.
Item {
    id: marker
    // The viewer (AtlasViewerHost) whose model controller the point belongs to.
    property alias host: markerState.host
    // The world point to mark.
    property alias anchor: markerState.anchor
    readonly property alias markerState: markerState
    // Off: the ring stands still at the current pulse value (0..1).
    property bool pulsing: true
    property real pulse: 0
    enabled: false

    PulseMarkerState {
        id: markerState
        viewWidth: marker.width
        viewHeight: marker.height
    }

    SequentialAnimation on pulse {
        loops: Animation.Infinite
        running: marker.pulsing && marker.visible && markerState.hasPosition
        NumberAnimation { from: 0; to: 1; duration: 1100 }
        NumberAnimation { from: 1; to: 0; duration: 1100 }
    }

    Item {
        id: box
        objectName: "pulseBox"
        visible: markerState.hasPosition
        x: markerState.screenPosition.x - 22
        y: markerState.screenPosition.y - 22
        width: 44
        height: 44

        Rectangle {
            objectName: "pulseRing"
            anchors.centerIn: parent
            width: 16 + 14 * marker.pulse
            height: width
            radius: width / 2
            color: Qt.rgba(1.0, 0.761, 0.102, (1 - marker.pulse) * 0.35 + 0.15)
            border.width: 3
            border.color: "#FFC21A"
        }
        Rectangle {
            anchors.centerIn: parent
            width: 6
            height: 6
            radius: 3
            color: "white"
        }
    }
}
