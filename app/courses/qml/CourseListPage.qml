import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Every course to browse: the human courses, then the animal courses under their heading.
Rectangle {
    id: page
    objectName: "courseListPage"
    color: Theme.paper
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    CourseListModel { id: courses }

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
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: courses
            spacing: 8
            header: Text {
                x: 20
                width: list.width - 40
                topPadding: 8
                bottomPadding: 12
                text: L10n.courseBrowseAnyCourse
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            footer: Item { width: 1; height: 32 }
            delegate: Loader {
                required property int index
                required property var model
                x: 20
                width: list.width - 40
                sourceComponent: model.kind === "heading" ? heading : row
                Component {
                    id: heading
                    SectionTitle { title: model.title }
                }
                Component {
                    id: row
                    AppCard {
                        objectName: "courselist_" + model.courseId
                        tappable: true
                        onTapped: courses.open(index)
                        RowLayout {
                            width: parent.width
                            Column {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: model.title
                                    color: Theme.ink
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
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                            AppIcon {
                                name: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                                color: "#4A535E"
                            }
                        }
                    }
                }
            }
        }
    }
}
