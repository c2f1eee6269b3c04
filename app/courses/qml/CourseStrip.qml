import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A band with the learner's current course and how much of it is done, for a learner with
// a course; otherwise it takes no space. A tap opens the course.
Item {
    id: strip
    objectName: "courseStrip"
    visible: current.stripShown
    implicitHeight: visible ? band.implicitHeight + 12 : 0

    CurrentCourseState { id: current }

    Rectangle {
        id: band
        y: 12
        width: strip.width
        implicitHeight: row.implicitHeight + 16
        radius: height / 2
        color: tap.pressed ? "#D7E0F0" : "#E4EAF5"
        Accessible.role: Accessible.Button
        Accessible.name: current.stripLabel
        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 14
            spacing: 8
            AppIcon { name: "school"; size: 18; color: "#1E3A6C" }
            Text {
                objectName: "courseStrip_title"
                Layout.fillWidth: true
                text: current.title
                color: "#142A52"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: 600
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "courseStrip_percent"
                text: current.percentText
                color: "#1E3A6C"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: 800
            }
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: current.open()
        }
    }
}
