import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The learner's current course with its progress and the unit to continue with; while no
// course is chosen, an invitation to choose one. A tap opens the course (or the choice).
AppCard {
    id: card
    objectName: "currentCourseCard"
    tappable: true
    implicitHeight: (current.hasCourse ? courseColumn.implicitHeight : chooseRow.implicitHeight) + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: current.hasCourse ? L10n.courseYourCourse + ": " + current.title + ", " + current.progressText
                                     : L10n.courseChooseACourse
    onTapped: current.open()

    CurrentCourseState { id: current }

    RowLayout {
        id: chooseRow
        visible: !current.hasCourse
        width: parent.width
        spacing: 12
        AppIcon { name: "school"; color: "#1E3A6C" }
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "currentCourseCard_choose"
                width: parent.width
                text: L10n.courseChooseACourse
                color: Theme.ink
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: 700
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                text: L10n.courseCourses
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon { name: card.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: "#9AA1B5" }
    }

    ColumnLayout {
        id: courseColumn
        visible: current.hasCourse
        width: parent.width
        spacing: 6
        Text {
            Layout.fillWidth: true
            text: L10n.courseYourCourse.toUpperCase()
            color: "#1E3A6C"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: 700
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "currentCourseCard_title"
            Layout.fillWidth: true
            text: current.title
            color: Theme.ink
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.weight: 700
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        CourseProgressBar {
            Layout.fillWidth: true
            Layout.topMargin: 4
            value: current.progress
            text: current.progressText
        }
        RowLayout {
            visible: current.continueText.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            Text {
                objectName: "currentCourseCard_continue"
                Layout.fillWidth: true
                text: current.continueText
                color: "#142A52"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: 600
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            AppIcon { name: "play_circle"; color: "#1E3A6C" }
        }
    }
}
