import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Veltrisa.App

// A modal bottom sheet of the atlas over a black barrier at 26 %.
Popup {
    id: sheet
    property string title
    default property alias content: body.data
    property real maxHeightRatio: 0.72
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    parent: T.Overlay.overlay
    width: parent ? Math.min(parent.width, 720) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(column.implicitHeight + 32, parent ? parent.height * maxHeightRatio : 600)
    padding: 0
    T.Overlay.modal: Rectangle { color: "#42000000" }
    background: Rectangle {
        color: "#FFFFFF"
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: "#FFFFFF" }
    }
    contentItem: Flickable {
        id: flick
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            x: 20
            width: flick.width - 40
            topPadding: 10
            spacing: 0
            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 36; height: 4; radius: 2; color: "#D5D1C8" }
            Item { width: 1; height: 12 }
            Text {
                width: parent.width
                text: sheet.title
                wrapMode: Text.Wrap
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                font.family: Theme.fontFamily
                color: "#15202B"
            }
            Item { width: 1; height: 14 }
            Column {
                id: body
                width: parent.width
                spacing: 0
            }
        }
    }
}
