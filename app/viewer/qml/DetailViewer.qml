import QtQuick
import Veltrisa.App

// The 3D view of one close-up model: a busy box in the background colour until the model
// is on screen, then the view, which takes the pointer itself.
Item {
    id: root
    property alias host: host
    property alias modelId: host.modelId
    signal sceneReady(var scene)
    signal nodeTapped(string node)
    signal cameraMoved()
    clip: true

    Rectangle {
        anchors.fill: parent
        color: host.backgroundColor
    }
    DetailViewerHost {
        id: host
        objectName: "detailViewerHost"
        anchors.fill: parent
        onSceneReady: (scene) => root.sceneReady(scene)
        onNodeTapped: (node) => root.nodeTapped(node)
        onCameraMoved: root.cameraMoved()
    }
    Rectangle {
        anchors.centerIn: parent
        visible: !host.ready && !host.failed
        width: 28; height: 28; radius: 14
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(0.6, 0.6, 0.6, 0.8)
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: !host.ready && !host.failed }
    }
}
