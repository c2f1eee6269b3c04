import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Veltrisa.App

// The link router's two dialogs over the whole app: a link that cannot be opened (its
// reason and a close button), and the open-a-link dialog with the pasted link.
Item {
    id: dialogs
    anchors.fill: parent

    component DialogFrame: Popup {
        modal: true
        focus: true
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 420, 420)
        padding: 24
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        T.Overlay.modal: Rectangle { color: Qt.rgba(0.07, 0.09, 0.15, 0.3) }
        background: Rectangle { color: Theme.white; radius: 20 }
    }

    DialogFrame {
        id: errorDialog
        objectName: "linkErrorDialog"
        property string title
        property string message
        property string closeLabel
        contentItem: ColumnLayout {
            spacing: 12
            Text {
                objectName: "linkErrorTitle"
                Layout.fillWidth: true
                text: errorDialog.title
                font: Theme.font("titleLarge")
                color: Theme.ink
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "linkErrorMessage"
                Layout.fillWidth: true
                text: errorDialog.message
                textFormat: Text.PlainText
                font: Theme.font("bodyMedium")
                color: Theme.slate
                wrapMode: Text.Wrap
            }
            TextButton {
                objectName: "linkErrorClose"
                Layout.alignment: Qt.AlignRight
                text: errorDialog.closeLabel
                onClicked: errorDialog.close()
            }
        }
    }

    DialogFrame {
        id: openDialog
        objectName: "openLinkDialog"
        onOpened: field.forceActiveFocus()
        contentItem: ColumnLayout {
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: L10n.shareOpenALink
                font: Theme.font("titleLarge")
                color: Theme.ink
            }
            Text {
                Layout.fillWidth: true
                text: L10n.shareOpenLinkHelp
                font: Theme.font("bodyMedium")
                color: Theme.slate
                wrapMode: Text.Wrap
            }
            AppTextArea {
                id: field
                objectName: "openLinkField"
                Layout.fillWidth: true
                placeholderText: "https://" + LinkRouter.webHost + "/…"
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                implicitHeight: Math.min(Math.max(contentHeight, lineH), 3 * lineH) + topPadding + bottomPadding
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                TextButton {
                    text: L10n.actionCancel
                    onClicked: openDialog.close()
                }
                PrimaryButton {
                    objectName: "openLinkOpen"
                    text: L10n.actionOpen
                    fullWidth: false
                    onClicked: {
                        const text = field.text
                        openDialog.close()
                        LinkRouter.openFromDialog(text)
                    }
                }
            }
        }
    }

    Connections {
        target: LinkRouter
        function onErrorDialogRequested(title, message, closeLabel) {
            errorDialog.title = title
            errorDialog.message = message
            errorDialog.closeLabel = closeLabel
            errorDialog.open()
        }
        function onOpenLinkDialogRequested(prefill) {
            field.text = prefill
            openDialog.open()
        }
    }
}
