import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// One row of a result or muscle list: a title in weight 600 over a grey subtitle, at least
// 56 high, tinted when selected, with an optional mark at its end.
AbstractButton {
    id: row
    property string title
    property string subtitle
    property bool selected: false
    property int subtitleLines: 1
    property bool known: false
    property bool showTrailing: false
    property bool topRule: false
    implicitHeight: Math.max(56, column.implicitHeight + 20)
    hoverEnabled: true
    Accessible.name: title

    background: Rectangle {
        color: row.selected ? "#E4EAF5" : (row.pressed ? "#F2F0EB" : (row.hovered ? "#FAF9F6" : "transparent"))
        Rectangle {
            visible: row.topRule
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: "#EEEAE2"
        }
    }
    contentItem: Item {
        Column {
            id: column
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: row.title
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 600
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: "#5A6170"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: row.subtitleLines
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: row.showTrailing
            width: row.showTrailing ? implicitWidth : 0
            name: row.known ? "check_circle" : (row.mirrored ? "chevron_left" : "chevron_right")
            color: row.known ? "#1E3A6C" : "#9AA1B5"
            size: 22
            Accessible.name: row.known ? L10n.reviewKnown : ""
        }
    }
}
