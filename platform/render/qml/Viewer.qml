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
    property alias movingView: movingView
    property alias movingEnv: movingEnv
    property bool moving: false  // the moving view is the one drawn (see Viewer::applyStepDown)
    property alias camera: cam
    property alias sceneRoot: sceneRoot
    property alias grading: grading
    // The scene, drawn by two views: the view at full quality while the camera rests, and
    // the moving view, without the costly passes, while it moves. Each view keeps its own
    // targets, so none is made again when the camera stops or starts.
    Node {
        id: scene
        PerspectiveCamera { id: cam; fieldOfView: 45; clipNear: 0.05; clipFar: 100 }
        Node { id: sceneRoot }
    }
    // Graded, the 3D view draws into its texture only, and the grading pass shows it: the
    // view's own copy onto the window is cut away (a clip of no size still has the view
    // drawn into its texture).
    Item {
        width: grading.visible ? 0 : root.width
        height: grading.visible ? 0 : root.height
        clip: grading.visible
        View3D {
            id: view
            width: root.width
            height: root.height
            camera: cam
            importScene: scene
            // Linear values, unclamped, for the grading pass.
            renderFormat: ShaderEffectSource.RGBA16F
            environment: SceneEnvironment {
                id: env
                backgroundMode: SceneEnvironment.Color
                clearColor: "black"
                tonemapMode: SceneEnvironment.TonemapModeLinear
            }
        }
        View3D {
            id: movingView
            width: root.width
            height: root.height
            visible: false
            camera: cam
            importScene: scene
            renderFormat: ShaderEffectSource.RGBA16F
            environment: SceneEnvironment {
                id: movingEnv
                backgroundMode: SceneEnvironment.Color
                clearColor: "black"
                tonemapMode: SceneEnvironment.TonemapModeLinear
            }
        }
    }
    // The background around what the grading pass covers (see grading.frag), underneath it.
    ShaderEffect {
        id: backdrop
        anchors.fill: parent
        visible: grading.visible && grading.partial
        fragmentShader: grading.backdropUrl
        property variant source: grading.source
        property variant skyMap: grading.skyMap
        property vector3d skyRight: grading.skyRight
        property vector3d skyUp: grading.skyUp
        property vector3d skyForward: grading.skyForward
        property real skyFaceSize: grading.skyFaceSize
        property vector2d texel: grading.texel
        property real backgroundAlpha: grading.backgroundAlpha
        property real flipY: grading.flipY
        property vector4d area: Qt.vector4d(0, 0, 1, 1)
        blending: false
    }
    // The grading pass (see grading.frag); the viewer sets its values and shows it. It covers
    // `area` of the view (x, y, width and height as fractions of it), on whole pixels.
    ShaderEffect {
        id: grading
        x: area.x * parent.width
        y: area.y * parent.height
        width: area.z * parent.width
        height: area.w * parent.height
        visible: false
        property vector4d area: Qt.vector4d(0, 0, 1, 1)
        readonly property bool partial: area.x > 0 || area.y > 0 || area.z < 1 || area.w < 1
        property url backdropUrl: "qrc:/veltrisa/render/shaders/backdrop_0.frag.qsb"
        property url shaderUrl: "qrc:/veltrisa/render/shaders/grading_00.frag.qsb"
        fragmentShader: shaderUrl
        property variant source: root.moving ? movingView : view
        property url tableSource
        property url skySource
        property variant gradingTable: Image { source: grading.tableSource; visible: false; smooth: true; cache: false }
        property variant skyMap: Image { source: grading.skySource; visible: false; smooth: true; cache: false }
        property vector3d skyRight: Qt.vector3d(1, 0, 0)
        property vector3d skyUp: Qt.vector3d(0, 1, 0)
        property vector3d skyForward: Qt.vector3d(0, 0, -1)
        property real skyFaceSize: 1
        property vector2d texel: Qt.vector2d(1 / Math.max(1, view.width * Screen.devicePixelRatio), 1 / Math.max(1, view.height * Screen.devicePixelRatio))
        property real backgroundAlpha: 1
        property real flipY: GraphicsInfo.api === GraphicsInfo.OpenGL ? 1 : 0
        blending: backgroundAlpha < 1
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
