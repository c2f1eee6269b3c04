import QtQuick
import Veltrisa.App

// A floating message at the bottom of the page for a few seconds.
Rectangle {
    id: snack
    objectName: "snackBar"
    property alias text: label.text
    function show(message, durationMs) {
        label.text = message
        hideTimer.interval = durationMs
        visible = true
        hideTimer.restart()
    }
    visible: false
    z: 100
    color: Theme.ink
    radius: 14
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.leftMargin: 16
    anchors.rightMargin: 16
    anchors.bottomMargin: 12 + 72
    implicitHeight: label.implicitHeight + 28
    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 14
        anchors.leftMargin: 16
        color: "white"
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: 500
        verticalAlignment: Text.AlignVCenter
    }
    Timer { id: hideTimer; onTriggered: snack.visible = false }
}
