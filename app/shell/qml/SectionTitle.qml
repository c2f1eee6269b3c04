import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A section's title with an optional control at its right end, and 10 of space below.
Item {
    id: root
    property string title
    property Item trailing: null
    implicitHeight: row.implicitHeight + 10
    implicitWidth: row.implicitWidth

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        Text {
            Layout.fillWidth: true
            text: root.title
            color: Theme.ink
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: 700
            font.letterSpacing: -0.2
            elide: Text.ElideRight
        }
        Item {
            id: slot
            implicitWidth: root.trailing ? root.trailing.implicitWidth : 0
            implicitHeight: root.trailing ? root.trailing.implicitHeight : 0
            Component.onCompleted: if (root.trailing) root.trailing.parent = slot
        }
    }
}
