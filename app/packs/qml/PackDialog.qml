import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Veltrisa.App

// Asks for packs before something that needs them (the attachment maps of an isolation):
// a modal dialog with the download panel; answers true once the packs are ready.
Popup {
    id: dialog
    objectName: "packDialog"
    property var packIds: []
    signal answered(bool ready)
    property bool _answered: false

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(380 + leftPadding + rightPadding, (parent ? parent.width : 428) - 32)
    leftPadding: 24
    rightPadding: 24
    topPadding: 24
    bottomPadding: 18
    enter: Transition { NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 100 } }
    background: Rectangle { radius: 22; color: "#FFFFFF" }
    onOpened: _answered = false
    onClosed: if (!_answered) { _answered = true; dialog.answered(false) }

    function finish(ready) {
        if (_answered) return
        _answered = true
        dialog.answered(ready)
        dialog.close()
    }

    contentItem: Loader {
        active: dialog.visible
        sourceComponent: PackDownloadPanel {
            width: dialog.availableWidth
            packIds: dialog.packIds
            onViewerBackdrop: false
            onDone: dialog.finish(true)
            onCancelled: dialog.finish(false)
        }
    }
}
