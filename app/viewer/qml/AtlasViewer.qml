import QtQuick
import Veltrisa.App

// The human 3D viewer: a busy box in the background colour until the view may start and
// has come up, then the view itself.
Item {
    id: root
    property alias host: host
    property alias wholeBody: host.wholeBody
    property alias limb: host.limb
    property alias female: host.female
    property alias viewDir: host.viewDir
    property alias active: host.active
    property alias gestures: gestures
    // The part the last tap picked (empty: none).
    property string pickedPart
    // The bony landmarks drawn over the model.
    property bool landmarksShown: false
    // Off where the screen decides what a tap selects (the atlas): taps are only reported.
    property bool selectsOnTap: true
    // The name of the picked part in the corner (screens with their own panel turn it off).
    property bool showsPickedName: true
    property alias landmarkLayer: landmarks
    // The user's pins (and received ones) over the model.
    property alias markerLayer: markers
    signal partTapped(string part)
    signal patchTapped(string muscle, string end, string bone)
    signal doubleTapped()
    signal longPressed(string part, bool exact, real x, real y, real z)
    clip: true

    Rectangle {
        anchors.fill: parent
        color: host.backgroundColor
    }
    AtlasViewerHost {
        id: host
        anchors.fill: parent
    }
    OrbitGestureLayer {
        id: gestures
        objectName: "orbitGestures"
        anchors.fill: parent
        host: host
        enabled: host.ready
        onPartTapped: (part) => {
            if (root.selectsOnTap)
                root.pickedPart = host.selectPart(part)
            root.partTapped(part)
        }
        onPatchTapped: (muscle, end, bone) => root.patchTapped(muscle, end, bone)
        onDoubleTapped: root.doubleTapped()
        onLongPressed: (part, exact, x, y, z) => root.longPressed(part, exact, x, y, z)
    }
    LandmarkOverlay {
        id: landmarks
        objectName: "landmarkOverlay"
        anchors.fill: parent
        host: host
        shown: root.landmarksShown
        visible: root.landmarksShown
        Connections {
            target: gestures
            function onPartTapped(part) { if (root.selectsOnTap) landmarks.selectedPart = part }
        }
    }
    MarkerOverlay {
        id: markers
        objectName: "markerOverlay"
        anchors.fill: parent
        host: host
    }
    Text {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12
        visible: root.showsPickedName && root.pickedPart.length > 0
        text: root.pickedPart
        color: "white"
        style: Text.Outline
        styleColor: "black"
        font.pixelSize: 15
    }
    Item {
        anchors.fill: parent
        visible: !host.viewerAllowed
        Rectangle {
            anchors.centerIn: parent
            width: 28; height: 28; radius: 14
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(0.6, 0.6, 0.6, 0.8)
            RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: !host.viewerAllowed }
        }
    }
}
