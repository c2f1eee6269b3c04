import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The course to study: the courses suggested for the learner's role first, then the rest,
// and "no course". Choosing a course opens its page unless the page was opened only to
// change the course.
Rectangle {
    id: page
    objectName: "coursesPage"
    color: Theme.paper
    property bool openCourseOnChoice: true
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    CoursePickerModel { id: picker; offerNone: true }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.courseCourses
        onBack: page.closed(undefined)
    }
    MaxWidthBox {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        maxWidth: 720
        ListView {
            id: list
            objectName: "courses_list"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: picker
            header: Text {
                width: list.width - 40
                x: 20
                topPadding: 8
                bottomPadding: 16
                text: L10n.coursePickerIntro
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.35
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            footer: Item { width: 1; height: 32 }
            delegate: Loader {
                required property int index
                required property var model
                x: 20
                width: list.width - 40
                sourceComponent: model.kind === "heading" ? headingRow : optionRow
                Component {
                    id: headingRow
                    Text {
                        topPadding: 2
                        bottomPadding: 8
                        text: model.title
                        color: "#4A535E"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: 700
                        Accessible.role: Accessible.Heading
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Component {
                    id: optionRow
                    Item {
                        implicitHeight: card.height + 10
                        Rectangle {
                            id: card
                            objectName: "course_option_" + (model.kind === "none" ? "none" : model.courseId)
                            width: parent.width
                            height: Math.max(60, content.implicitHeight + 24)
                            radius: 14
                            color: model.selected ? "#E4EAF5" : (tap.containsMouse ? "#FAF9F6" : "#FFFFFF")
                            border.color: model.selected ? "#1E3A6C" : "#E3DFD6"
                            border.width: model.selected ? 2 : 1
                            Accessible.role: Accessible.Button
                            Accessible.name: model.title
                            Accessible.checked: model.selected
                            RowLayout {
                                id: content
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: 14
                                anchors.rightMargin: 10
                                spacing: 12
                                AppIcon {
                                    name: model.kind === "none" ? "block" : "school"
                                    color: model.selected ? "#1E3A6C" : "#4A535E"
                                }
                                Column {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        width: parent.width
                                        text: model.title
                                        color: "#15202B"
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 15
                                        font.weight: 600
                                        wrapMode: Text.Wrap
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                    Text {
                                        width: parent.width
                                        text: model.subtitle
                                        color: "#4A535E"
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 13
                                        wrapMode: Text.Wrap
                                        horizontalAlignment: Text.AlignLeft
                                    }
                                }
                                AppIcon {
                                    visible: model.selected
                                    name: "check_circle"
                                    color: "#1E3A6C"
                                }
                            }
                            MouseArea {
                                id: tap
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    // Choosing rebuilds the list under this row: take what is needed first.
                                    const target = page
                                    const row = index
                                    picker.choose(row, target.openCourseOnChoice)
                                    target.closed(undefined)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
