import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The settings row of the current course: its title (or "No course") over what a tap does;
// a tap opens the course choice.
AppCard {
    id: card
    objectName: "courseSettingRow"
    tappable: true
    implicitHeight: row.implicitHeight + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: title.text + ", " + line.text
    onTapped: current.change()

    CurrentCourseState { id: current }

    RowLayout {
        id: row
        width: parent.width
        spacing: 12
        Column {
            Layout.fillWidth: true
            spacing: 2
            Text {
                id: title
                objectName: "courseSettingRow_title"
                width: parent.width
                text: current.hasCourse ? current.title : L10n.courseNoCourse
                color: Theme.ink
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 600
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                id: line
                width: parent.width
                text: current.hasCourse ? L10n.courseChange : L10n.courseChooseACourse
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        AppIcon { name: card.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: "#9AA1B5" }
    }
}
