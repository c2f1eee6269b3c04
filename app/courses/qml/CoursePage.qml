import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// One course: its progress, the course review, its units and what it is mapped to.
Rectangle {
    id: page
    objectName: "coursePage"
    color: Theme.paper
    property string courseId
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    CoursePageState { id: state; courseId: page.courseId }
    // Rows of a repeater reach the state through the page: inside a row "state" is the row's own property.
    function openUnit(row) { state.openUnit(row) }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.courseYourCourse
        actionText: L10n.courseChange
        onBack: page.closed(undefined)
        onAction: state.changeCourse()
    }
    AnimalContentGate {
        id: gate
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        courseId: page.courseId
        // The animal entries exist once their content has loaded.
        onOpenChanged: if (open) state.rebuild()
    }
    MaxWidthBox {
        visible: gate.open
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        maxWidth: 720
        Flickable {
            anchors.fill: parent
            contentHeight: column.implicitHeight + 36
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: column
                x: 20
                y: 4
                width: parent.width - 40
                spacing: 14
                Text {
                    objectName: "course_title"
                    Layout.fillWidth: true
                    text: state.title
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    font.weight: 700
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                CourseProgressBar {
                    Layout.fillWidth: true
                    value: state.progress
                    text: state.progressText
                }
                AppCard {
                    objectName: "course_review"
                    Layout.fillWidth: true
                    tappable: state.reviewCount > 0
                    onTapped: state.startReview()
                    RowLayout {
                        width: parent.width
                        spacing: 12
                        Column {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                width: parent.width
                                text: L10n.courseReviewTitle
                                color: Theme.ink
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.weight: 700
                                horizontalAlignment: Text.AlignLeft
                            }
                            Text {
                                objectName: "course_review_subtitle"
                                width: parent.width
                                text: state.reviewSubtitle
                                color: "#4A535E"
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        AppIcon {
                            visible: state.reviewCount > 0
                            name: "play_circle"
                            color: "#1E3A6C"
                        }
                    }
                }
                SectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    title: state.unitCountText
                }
                Repeater {
                    model: state
                    delegate: AppCard {
                        required property int index
                        required property var model
                        objectName: "course_unit_" + model.unitId
                        Layout.fillWidth: true
                        tappable: true
                        onTapped: page.openUnit(index)
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            Column {
                                Layout.fillWidth: true
                                spacing: 8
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
                                CourseProgressBar {
                                    width: parent.width
                                    value: model.progress
                                    text: model.progressText
                                }
                            }
                            AppIcon {
                                name: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                                color: "#4A535E"
                            }
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    visible: state.note.length > 0
                    text: state.note
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    lineHeight: 1.35
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Repeater {
                    model: state.aboutLines
                    delegate: Text {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        color: "#4A535E"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                Repeater {
                    model: state.reviewNotes
                    delegate: Text {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        color: "#4A535E"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.italic: true
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }
    }
}
