import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Picks the due date of an assignment, from today to a year ahead.
Rectangle {
    id: page
    objectName: "dueDatePicker"
    color: Theme.paper
    property date first
    property date last
    property date initial
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    DueDateChoice { id: choice; first: page.first; last: page.last; initial: page.initial }
    property int shownYear: choice.initial.getFullYear()
    property int shownMonth: choice.initial.getMonth()

    function shift(months) {
        const m = shownYear * 12 + shownMonth + months
        shownYear = Math.floor(m / 12)
        shownMonth = m % 12
    }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.assignmentDueDateButton
        actionText: L10n.commonDoneButton
        onBack: page.closed(undefined)
        onAction: {
            choice.finish()
            page.closed(undefined)
        }
    }
    ColumnLayout {
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(420, parent.width - 40)
        spacing: 10
        Text {
            objectName: "dueChosen"
            Layout.fillWidth: true
            text: choice.chosenText
            color: Theme.ink
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: 700
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            Layout.fillWidth: true
            AppIconButton { iconName: page.LayoutMirroring.enabled ? "chevron_right" : "chevron_left"; onClicked: page.shift(-1) }
            Text {
                Layout.fillWidth: true
                text: choice.monthTitle(page.shownYear, page.shownMonth + 1)
                color: Theme.ink
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: 600
                horizontalAlignment: Text.AlignHCenter
            }
            AppIconButton { iconName: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; onClicked: page.shift(1) }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale(L10n.localeName)
        }
        MonthGrid {
            id: grid
            objectName: "dueMonthGrid"
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * 44
            year: page.shownYear
            month: page.shownMonth
            locale: Qt.locale(L10n.localeName)
            delegate: Rectangle {
                required property var model
                readonly property bool allowed: choice.allowed(model.year, model.month + 1, model.day) && model.month === grid.month
                readonly property bool chosen: choice.chosenText.length >= 0 && choice.isChosen(model.year, model.month + 1, model.day) && model.month === grid.month
                implicitHeight: 40
                radius: 20
                color: chosen ? "#1E3A6C" : "transparent"
                opacity: model.month === grid.month ? 1 : 0
                Text {
                    anchors.centerIn: parent
                    text: model.day
                    color: parent.chosen ? "#FFFFFF" : (parent.allowed ? Theme.ink : "#B9B4AA")
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
            onClicked: date => choice.chooseDay(date.getFullYear(), date.getMonth() + 1, date.getDate())
        }
    }
}
