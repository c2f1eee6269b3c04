import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// Stands in for a screen part that needs packs: the content once they are ready, else the
// download panel on the viewer's backdrop.
Item {
    id: gate
    objectName: "packGate"
    property alias packIds: gateState.packIds
    property Component content
    property string cancelLabel: ""
    property bool darkBackdrop: true
    // Set when the gate's creator handles the cancel; otherwise the page is closed.
    property bool handlesCancel: false
    // A line above the panel that says what the packs are for (none when empty).
    property string note: ""
    signal cancelled()
    signal closeRequested()
    readonly property bool open: gateState.open

    PackGateState { id: gateState }

    Rectangle {
        anchors.fill: parent
        visible: !gateState.open
        color: gate.darkBackdrop ? "#0A0B0D" : "#E4E0DA"
    }

    Loader {
        id: contentLoader
        objectName: "packGate_content"
        anchors.fill: parent
        active: gateState.open
        sourceComponent: gate.content
    }

    Text {
        objectName: "packGate_note"
        visible: !gateState.open && gate.note.length > 0
        anchors.bottom: panelLoader.top
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: panelLoader.width
        text: gate.note
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: gate.darkBackdrop ? "#F3F5F9" : Theme.ink
        font: Theme.font("bodyMedium")
    }

    Loader {
        id: panelLoader
        objectName: "packGate_panel"
        active: !gateState.open
        anchors.centerIn: parent
        width: Math.min(380, gate.width - 56)
        // A different list of packs makes a fresh panel.
        property string key: gateState.panelKey
        onKeyChanged: if (active) { active = false; active = Qt.binding(() => !gateState.open) }
        sourceComponent: gateState.absent ? absentView : panelView
    }

    Component {
        id: panelView
        PackDownloadPanel {
            packIds: gateState.packIds
            cancelLabel: gate.cancelLabel
            onViewerBackdrop: true
            darkBackdrop: gate.darkBackdrop
            onCancelled: gate.handlesCancel ? gate.cancelled() : gate.closeRequested()
        }
    }

    Component {
        id: absentView
        ColumnLayout {
            spacing: 16
            Text {
                objectName: "packGate_absent"
                Layout.fillWidth: true
                text: gateState.absentText
                color: gate.darkBackdrop ? "#F3F5F9" : Theme.ink
                font: Theme.font("titleMedium")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            OutlinedButton {
                leftPadding: 20
                rightPadding: 20
                Layout.alignment: Qt.AlignHCenter
                fullWidth: false
                text: gate.cancelLabel.length > 0 ? gate.cancelLabel : L10n.actionCancel
                onClicked: gate.handlesCancel ? gate.cancelled() : gate.closeRequested()
            }
        }
    }
}
