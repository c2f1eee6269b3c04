import QtQuick
import Veltrisa.App

// The bony landmarks over the human 3D view: a dot on each landmark in sight with its name
// beside it (no name for a landmark on a surface turned away). Tapping a dot selects that
// landmark: it is drawn highlighted, always kept on screen, and named at the bottom left.
// Everywhere else the pointer reaches the view below.
Item {
    id: overlay
    property alias host: overlayState.host
    property alias shown: overlayState.shown
    property alias selectedPart: overlayState.selectedPart
    property alias selectedKey: overlayState.selectedKey
    readonly property alias overlayState: overlayState

    LandmarkOverlayState {
        id: overlayState
        viewWidth: overlay.width
        viewHeight: overlay.height
    }

    // A fixed set of markers, filled from the placed records, so that following the camera
    // moves them instead of building them again.
    Repeater {
        model: 32
        delegate: Item {
            id: marker
            required property int index
            readonly property var record: index < overlayState.markers.length ? overlayState.markers[index] : null
            visible: record !== null && overlay.shown
            x: record ? record.x - 16 : 0
            y: record ? record.y - 16 : 0
            width: 32
            height: 32
            z: record && record.selected ? 1 : 0
            Accessible.role: Accessible.Button
            Accessible.name: record ? record.label : ""

            Rectangle {
                anchors.centerIn: parent
                width: marker.record && marker.record.selected ? 14 : 10
                height: width
                radius: width / 2
                color: marker.record && marker.record.selected ? "#2F5DA8" : "#15202B"
                border.width: 2
                border.color: "white"
                opacity: marker.record && marker.record.backFacing ? 0.45 : 1
            }
            Rectangle {
                objectName: "landmarkChip"
                visible: marker.record !== null && marker.record.showLabel
                width: marker.record ? marker.record.labelWidth : 0
                height: 20
                radius: 7
                x: marker.record && marker.record.onLeft ? 16 - 10 - width : 16 + 10
                y: 6
                color: marker.record && marker.record.selected ? "#2F5DA8" : Qt.rgba(1, 1, 1, 0.92)
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 7
                    anchors.rightMargin: 7
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: marker.record && marker.record.onLeft ? Text.AlignRight : Text.AlignLeft
                    text: marker.record ? marker.record.label : ""
                    color: marker.record && marker.record.selected ? "white" : "#15202B"
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: 700
                    elide: Text.ElideRight
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: overlayState.selectedKey = marker.record.selected ? "" : marker.record.key
            }
        }
    }

    // A selected bone without landmarks of its own: say so instead of showing nothing.
    Rectangle {
        objectName: "noLandmarks"
        visible: overlay.shown && overlayState.boneWithoutLandmarks
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 34
        width: Math.min(noLandmarksMetrics.advanceWidth + 30, parent.width - 32)
        height: noLandmarksText.implicitHeight + 14
        radius: height / 2
        color: Qt.rgba(0.08, 0.13, 0.17, 0.85)
        TextMetrics {
            id: noLandmarksMetrics
            text: noLandmarksText.text
            font: noLandmarksText.font
        }
        Text {
            id: noLandmarksText
            anchors.centerIn: parent
            width: parent.width - 28
            text: L10n.atlasNoLandmarksOnBone
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }

    Text {
        objectName: "selectedLandmark"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.bottomMargin: 34
        visible: overlay.shown && overlayState.selectedLabel.length > 0
        text: L10n.current, L10n.current.landmarkWithName(overlayState.selectedLabel)
        color: "white"
        style: Text.Outline
        styleColor: "black"
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
}
