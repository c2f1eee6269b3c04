import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The review note of an entry and the button that mails a content-error report.
RowLayout {
    id: root
    property var state
    Layout.fillWidth: true
    Layout.topMargin: 12
    spacing: 8
    Text {
        horizontalAlignment: Text.AlignLeft
        objectName: "reviewNote"
        Layout.fillWidth: true
        text: root.state ? root.state.reviewNote : ""
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
    TextButton {
        objectName: "reportError"
        text: "\u2691  " + L10n.cardReportError
        onClicked: root.state.reportError()
    }
}
