import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The course picker as a plain column, for pages that scroll it with other content (the
// first-start course step): the suggested courses under their heading, then the rest, and
// "no course" when offered. `chosen` gives the row's course id (empty for no course).
ColumnLayout {
    id: picker
    objectName: "coursePicker"
    property alias offerNone: pickerModel.offerNone
    readonly property alias model: pickerModel
    signal chosen(string courseId)
    spacing: 0

    CoursePickerModel { id: pickerModel }

    Repeater {
        model: pickerModel
        delegate: Loader {
            required property var model
            Layout.fillWidth: true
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
                        // The list rebuilds under the row when the choice lands: take the id first.
                        onTapped: { const id = courseId; picker.chosen(kind === "none" ? "" : id) }
                    }
                }
            }
        }
    }
}
