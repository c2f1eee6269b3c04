import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The assignments block of the learn hub and the library page: the three newest received
// assignments under a title with "All", or one card leading to the assignments page.
ColumnLayout {
    id: section
    objectName: "assignmentsSection"
    spacing: 10
    // Whether the stores hold anything (the library page shows the section only then).
    readonly property bool hasContent: overview.anything

    AssignmentsOverview { id: overview }
    AssignmentListModel { id: newest; kind: "received"; limit: 3 }

    SectionTitle {
        Layout.fillWidth: true
        visible: overview.receivedCount > 0
        title: L10n.assignmentsTitle
        trailing: TextButton {
            objectName: "assignmentsSeeAll"
            text: L10n.assignmentSeeAll
            onClicked: overview.openAssignmentsPage()
        }
    }
    Repeater {
        model: overview.receivedCount > 0 ? newest : null
        delegate: ReceivedAssignmentRow {
            required property int index
            required property var model
            objectName: "assignmentsSectionRow_" + index
            Layout.fillWidth: true
            title: model.title
            subtitle: model.subtitle
            overdue: model.overdue
            complete: model.complete
            progress: model.progress
            onTapped: newest.open(index)
        }
    }
    AppCard {
        objectName: "assignmentsEntryCard"
        visible: overview.receivedCount === 0
        Layout.fillWidth: true
        tappable: true
        padding: 16
        implicitHeight: entry.implicitHeight + 2 * padding
        onTapped: overview.openAssignmentsPage()
        RowLayout {
            id: entry
            width: parent.width
            spacing: 12
            AppIcon { name: "assignment"; outlined: true; color: "#1E3A6C" }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    width: parent.width
                    text: L10n.assignmentsTitle
                    color: "#15202B"
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: 700
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    objectName: "assignmentsEntryLine"
                    width: parent.width
                    text: overview.resultsLine
                    color: "#4A535E"
                    font.family: Theme.fontFamily
                    font.pointSize: 12.5 * 0.75
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
            AppIcon {
                name: entry.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                color: "#4A535E"
            }
        }
    }
}
