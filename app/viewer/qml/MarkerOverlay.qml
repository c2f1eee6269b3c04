import QtQuick
import Veltrisa.App

// The pins over the human 3D view, each with its tip on its point; a pin on a surface
// turned away is drawn faded. Tapping a pin reports it; elsewhere the pointer reaches the
// view below.
Item {
    id: overlay
    property alias host: overlayState.host
    property alias pins: overlayState.pins
    property alias selectedPinId: overlayState.selectedPinId
    readonly property alias overlayState: overlayState
    signal pinTapped(string id)

    MarkerOverlayState {
        id: overlayState
        viewWidth: overlay.width
        viewHeight: overlay.height
    }

    Repeater {
        model: overlayState.markers
        delegate: PinMarker {
            required property var modelData
            objectName: "pinMarker"
            x: modelData.x - 22
            y: modelData.y - 40
            label: modelData.label
            dimmed: modelData.backFacing
            selected: modelData.selected
            z: modelData.selected ? 1 : 0
            onTapped: overlay.pinTapped(modelData.id)
        }
    }
}
