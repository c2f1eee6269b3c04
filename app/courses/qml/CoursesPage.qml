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
                    CoursePickerHeading { text: model.title }
                }
                Component {
                    id: optionRow
                    Item {
                        implicitHeight: option.implicitHeight + 10
                        CourseOption {
                            id: option
                            width: parent.width
                            kind: model.kind
                            courseId: model.courseId
                            title: model.title
                            subtitle: model.subtitle
                            selected: model.selected
                            onTapped: {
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
