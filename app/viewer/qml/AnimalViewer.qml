import QtQuick
import Veltrisa.App

// The 3D view of one animal species: a busy box in the background colour until the view may
// start and its scene has come up, then the view itself taking taps and camera gestures.
Item {
    id: root
    property alias host: host
    property alias speciesId: host.speciesId
    property alias initialPeel: host.initialPeel
    property alias focusOnDoubleTap: host.focusOnDoubleTap
    readonly property bool ready: host.ready
    signal sceneReady()
    signal partTapped(string mesh)
    clip: true

    Rectangle {
        anchors.fill: parent
        color: host.backgroundColor
    }
    AnimalViewerHost {
        id: host
        objectName: "animalViewerHost"
        anchors.fill: parent
        onSceneReady: root.sceneReady()
        onPartTapped: (mesh) => root.partTapped(mesh)
    }
    Rectangle {
        anchors.centerIn: parent
        visible: !host.ready
        width: 28; height: 28; radius: 14
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(0.6, 0.6, 0.6, 0.8)
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: !host.ready }
    }
}
