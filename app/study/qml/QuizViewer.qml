import QtQuick
import Veltrisa.App

// The region model a quiz asks on: the viewer of one body region looking from the item's
// side, taps handed to the quiz, and the pulsing marker on a landmark's point.
Item {
    id: root
    property int limb: 0
    property int viewDir: 0
    property var quiz
    property bool markerShown: false
    property vector3d marker
    readonly property alias host: host
    clip: true

    Rectangle {
        anchors.fill: parent
        color: host.backgroundColor
    }
    AtlasViewerHost {
        id: host
        objectName: "quizViewerHost"
        anchors.fill: parent
        wholeBody: false
        limb: root.limb
        viewDir: root.viewDir
        onCreated: if (root.quiz) root.quiz.attachViewer(host)
    }
    OrbitGestureLayer {
        objectName: "quizGestures"
        anchors.fill: parent
        host: host
        enabled: host.ready
        onPartTapped: (part) => { if (root.quiz) root.quiz.onPartPicked(part) }
    }
    PulseMarker {
        objectName: "quizPulseMarker"
        anchors.fill: parent
        host: host
        anchor: root.marker
        visible: root.markerShown
    }
    Rectangle {
        anchors.centerIn: parent
        visible: !host.viewerAllowed
        width: 28; height: 28; radius: 14
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(0.6, 0.6, 0.6, 0.8)
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: !host.viewerAllowed }
    }
}
