import QtQuick

// A side pane of fixed width, a thin divider, and the main pane taking the rest. The side
// pane is at the start of the reading direction (on the right in a mirrored layout).
Item {
    id: pane
    property Component side
    property Component main
    property real sideWidth: 400
    Loader {
        id: sideLoader
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: pane.sideWidth
        sourceComponent: pane.side
    }
    Rectangle {
        id: divider
        anchors.left: sideLoader.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: "#E3DFD6"
    }
    Loader {
        anchors.left: divider.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        sourceComponent: pane.main
    }
}
