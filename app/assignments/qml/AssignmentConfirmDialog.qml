import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// A yes/no question before something is deleted: Cancel or Delete.
Dialog {
    id: dialog
    property string message
    signal confirmed()
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 24
    background: Rectangle { color: Theme.white; radius: 26 }
    contentItem: Text {
        text: dialog.message
        wrapMode: Text.Wrap
        font: Theme.font("bodyLarge")
        color: Theme.ink
        horizontalAlignment: Text.AlignLeft
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "confirmCancel"
            text: L10n.actionCancel
            onClicked: dialog.reject()
        }
        TextButton {
            objectName: "confirmDelete"
            text: L10n.commonDelete
            textColor: "#B3261E"
            onClicked: {
                dialog.accept()
                dialog.confirmed()
            }
        }
        Item { Layout.preferredWidth: 12 }
    }
}
