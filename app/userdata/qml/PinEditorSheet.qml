import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// The pin editor: a modal sheet from the bottom edge with the pin's label and note.
Popup {
    id: sheet
    property alias state: editorState
    PinEditorState { id: editorState }

    modal: true
    focus: true
    parent: Overlay.overlay
    width: Math.min(parent ? parent.width : 600, 640)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: labelField.forceActiveFocus()
    onAboutToShow: {
        labelField.text = editorState.initialLabel
        noteField.text = editorState.initialNote
    }

    function close_(action) {
        editorState.finish(action, labelField.text, noteField.text)
        sheet.close()
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0.07, 0.09, 0.15, 0.3) }
    background: Rectangle {
        color: Theme.white
        radius: 28
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 28; color: Theme.white }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 36; height: 4; radius: 2
            color: Theme.outline
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "pinEditorTitle"
            text: editorState.title
            font: Theme.font("titleLarge")
            color: Theme.ink
        }
        Text {
            Layout.fillWidth: true
            text: editorState.partLine
            font: Theme.font("bodyMedium")
            color: Theme.slate
            wrapMode: Text.Wrap
        }
        Text {
            visible: editorState.showMiddleNote
            text: L10n.pinPinnedToMiddle
            font: Theme.font("bodySmall")
            color: Theme.slate
        }
        AppTextField {
            id: labelField
            objectName: "pinLabelField"
            Layout.fillWidth: true
            label: L10n.pinLabelField
            placeholderText: L10n.pinLabelHint
            maximumLength: 40
            onAccepted: noteField.forceActiveFocus()
        }
        AppTextArea {
            id: noteField
            objectName: "pinNoteField"
            Layout.fillWidth: true
            label: L10n.pinNoteField
            placeholderText: L10n.pinNoteHint
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextButton {
                visible: !editorState.isNew
                text: L10n.commonDelete
                textColor: Theme.error
                onClicked: sheet.close_("deleted")
            }
            Item { Layout.fillWidth: true }
            TextButton {
                text: L10n.actionCancel
                onClicked: sheet.close_("cancelled")
            }
            PrimaryButton {
                objectName: "pinSave"
                text: L10n.pinSave
                fullWidth: false
                onClicked: sheet.close_("saved")
            }
        }
    }
}
