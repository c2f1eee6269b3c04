import QtQuick
import QtQuick3D

// The viewer's view: the 3D view with its environment, camera and scene root, and the
// placeholder (with a busy indicator) shown until the start scene is drawn.
Item {
    id: root
    property bool ready: false
    property bool held: false  // no 3D frames for now (see Viewer::holdFrames)
    property color placeholderColor: "black"
    property alias view: view
    property alias env: env
    property alias camera: cam
    property alias sceneRoot: sceneRoot
    View3D {
        id: view
        anchors.fill: parent
        camera: cam
        environment: SceneEnvironment {
            id: env
            backgroundMode: SceneEnvironment.Color
            clearColor: "black"
            tonemapMode: SceneEnvironment.TonemapModeLinear
        }
        PerspectiveCamera { id: cam; fieldOfView: 45; clipNear: 0.05; clipFar: 100 }
        Node { id: sceneRoot }
    }
    Rectangle {
        anchors.fill: parent
        visible: !root.ready || root.held
        color: root.placeholderColor
        Rectangle {
            width: 28; height: 28; radius: 14
            anchors.centerIn: parent
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(0.6, 0.6, 0.6, 0.8)
            Rectangle { width: 8; height: 8; radius: 4; color: Qt.rgba(0.8, 0.8, 0.8, 1); x: 10; y: -2 }
            RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: !root.ready || root.held }
        }
    }
}
