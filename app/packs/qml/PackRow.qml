import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// One pack on the packs page: its name, size and state or its progress, and one action.
SurfaceCard {
    id: row
    property string packId
    property string name
    property string status
    property bool hasJob: false
    property string progressText
    property real fraction: 0
    property string action: ""
    signal downloadRequested()
    signal removeRequested()
    signal cancelRequested()

    implicitHeight: layout.implicitHeight + 2 * padding
    RowLayout {
        id: layout
        width: row.width - 2 * row.padding
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "packRow_name"
                Layout.fillWidth: true
                text: row.name
                color: Theme.ink
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: 600
                wrapMode: Text.Wrap
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "packRow_status"
                Layout.fillWidth: true
                visible: !row.hasJob
                text: row.status
                color: Theme.muted
                font: Theme.font("bodySmall")
            }
            Text {
                horizontalAlignment: Text.AlignLeft
                objectName: "packRow_progress"
                visible: row.hasJob
                text: row.progressText
                color: Theme.slate
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            PackProgressBar {
                Layout.fillWidth: true
                visible: row.hasJob
                implicitHeight: 4
                from: 0
                to: 1
                value: row.fraction
            }
        }
        AppIconButton {
            objectName: "packRow_action"
            visible: row.action.length > 0
            iconName: row.action === "cancel" ? "close" : (row.action === "remove" ? "delete" : "download")
            tooltip: row.action === "cancel" ? L10n.actionCancel
                     : (row.action === "remove" ? L10n.downloadRemove : L10n.downloadAction)
            onClicked: {
                if (row.action === "cancel") row.cancelRequested()
                else if (row.action === "remove") row.removeRequested()
                else row.downloadRequested()
            }
        }
    }
}
