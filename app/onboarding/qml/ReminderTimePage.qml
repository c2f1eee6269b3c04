import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// The reminder's time picker: hours and minutes; closes with the time, or false.
Rectangle {
    id: page
    objectName: "reminderTimePage"
    property var initial
    property string help
    signal closed(var result)
    color: "#80000000"
    Keys.onEscapePressed: page.closed(false)
    MouseArea { anchors.fill: parent; onClicked: page.closed(false) }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(360, page.width - 48)
        height: column.implicitHeight + 40
        radius: 22
        color: Theme.white
        MouseArea { anchors.fill: parent }
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 16
            Text { text: page.help; font: Theme.font("titleMedium"); color: Theme.ink }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                LayoutMirroring.enabled: false
                spacing: 8
                SpinBox { id: hours; objectName: "reminder_hours"; from: 0; to: 23; value: page.initial ? page.initial.getHours() : 19; font.pixelSize: 22; editable: true
                    textFromValue: (v) => (v < 10 ? "0" : "") + v }
                Text { text: ":"; font.pixelSize: 22; color: Theme.ink }
                SpinBox { id: minutes; objectName: "reminder_minutes"; from: 0; to: 59; value: page.initial ? page.initial.getMinutes() : 0; font.pixelSize: 22; editable: true
                    textFromValue: (v) => (v < 10 ? "0" : "") + v }
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                TextButton { text: L10n.actionCancel; onClicked: page.closed(false) }
                TextButton { objectName: "reminder_time_ok"; text: L10n.commonDoneButton; onClicked: page.closed(new Date(2000, 0, 1, hours.value, minutes.value, 0)) }
            }
        }
    }
}
