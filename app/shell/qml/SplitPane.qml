import QtQuick

// A side pane of fixed width, a thin divider, and the main pane taking the rest.
Item {
    id: pane
    property Component side
    property Component main
    property real sideWidth: 400
    Loader {
        id: sideLoader
        width: pane.sideWidth
        height: parent.height
        sourceComponent: pane.side
    }
    Rectangle {
        x: pane.sideWidth
        width: 1
        height: parent.height
        color: "#E3DFD6"
    }
    Loader {
        x: pane.sideWidth + 1
        width: parent.width - pane.sideWidth - 1
        height: parent.height
        sourceComponent: pane.main
    }
}
