import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// One choice of the course picker: a course (or no course) with its unit count, marked when
// it is the current one.
Rectangle {
    id: option
    property string kind: "course"  // "course" or "none"
    property string courseId
    property string title
    property string subtitle
    property bool selected: false
    signal tapped()

    objectName: "course_option_" + (kind === "none" ? "none" : courseId)
    implicitHeight: Math.max(60, content.implicitHeight + 24)
    radius: 14
    color: selected ? "#E4EAF5" : (tap.containsMouse ? "#FAF9F6" : "#FFFFFF")
    border.color: selected ? "#1E3A6C" : "#E3DFD6"
    border.width: selected ? 2 : 1
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        spacing: 12
        AppIcon {
            name: option.kind === "none" ? "block" : "school"
            color: option.selected ? "#1E3A6C" : "#4A535E"
        }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                width: parent.width
                text: option.title
                color: "#15202B"
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 600
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                text: option.subtitle
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon {
            visible: option.selected
            name: "check_circle"
            color: "#1E3A6C"
        }
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: option.tapped()
    }
}
