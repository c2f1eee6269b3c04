import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The type-it answer: one line and a Check button. Only a text that is not blank is
// handed on, exactly as typed; the field keeps it.
RowLayout {
    id: root
    property bool busy: false
    signal submitted(string text)
    spacing: 10

    function submit() {
        if (root.busy) return
        if (field.text.trim().length > 0) root.submitted(field.text)
    }

    TextField {
        id: field
        objectName: "typedAnswerInput"
        Layout.fillWidth: true
        implicitHeight: 50
        padding: 14
        font.family: Theme.fontFamily
        font.pixelSize: 15
        color: "#15202B"
        placeholderText: root.busy ? L10n.quizGettingModelReady : L10n.quizTypedAnswerHint
        placeholderTextColor: "#4A535E"
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        selectByMouse: true
        background: Rectangle {
            radius: 12
            color: "#FFFFFF"
            border.width: 1
            border.color: field.activeFocus ? "#1E3A6C" : "#E3DFD6"
        }
        onAccepted: root.submit()
    }
    Button {
        id: check
        objectName: "typedAnswerCheck"
        text: L10n.quizCheckAnswer
        enabled: !root.busy
        implicitWidth: Math.max(88, contentItem.implicitWidth + 32)
        implicitHeight: 50
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: 700
        background: Rectangle {
            radius: 12
            color: check.enabled ? "#1E3A6C" : "#ECE8E0"
        }
        contentItem: Text {
            text: check.text
            font: check.font
            color: check.enabled ? "#FFFFFF" : "#4A535E"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: root.submit()
    }
}
