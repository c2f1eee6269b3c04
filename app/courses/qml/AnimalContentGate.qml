import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Stands in front of a course page while the course's animal content loads: a spinner, or
// what went wrong with a button to try again. The page shows its body once `open` is set.
Item {
    id: gate
    objectName: "animalContentGate"
    property alias courseId: gateState.courseId
    readonly property bool open: gateState.open
    visible: !gateState.open

    AnimalContentGateState { id: gateState }

    BusyIndicator {
        objectName: "animalContentGate_busy"
        anchors.centerIn: parent
        running: gate.visible && !gateState.failed
        visible: running
    }
    ColumnLayout {
        visible: gateState.failed
        anchors.centerIn: parent
        width: Math.min(380, gate.width - 40)
        spacing: 16
        Text {
            objectName: "animalContentGate_failed"
            Layout.fillWidth: true
            text: L10n.courseAnimalContentFailed
            color: Theme.ink
            font.family: Theme.fontFamily
            font.pixelSize: 15
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        OutlinedButton {
            Layout.alignment: Qt.AlignHCenter
            fullWidth: false
            leftPadding: 20
            rightPadding: 20
            text: L10n.downloadTryAgain
            onClicked: gateState.retry()
        }
    }
}
