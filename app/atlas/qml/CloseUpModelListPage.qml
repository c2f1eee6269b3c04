import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The human close-up models, one row each; a row opens its model.
ReferencePageFrame {
    id: page
    objectName: "closeUpListPage"
    barTitle: L10n.tourDetailedOrgans
    CloseUpModelList { id: list }

    Repeater {
        model: list.rows
        ColumnLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 0
            Rectangle { visible: index > 0; Layout.fillWidth: true; height: 1; color: Theme.divider }
            AbstractButton {
                id: row
                objectName: "closeup_" + modelData.id
                Layout.fillWidth: true
                implicitHeight: Math.max(64, rowContent.implicitHeight + 16)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                onClicked: list.open(modelData.id)
                background: Rectangle { color: row.pressed ? "#0F1E3A6C" : "transparent" }
                contentItem: RowLayout {
                    id: rowContent
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            text: modelData.name
                            font: Theme.font("titleMedium")
                            color: Theme.ink
                            elide: Text.ElideRight
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.subtitle + " · " + L10n.detailPartsCount(modelData.count)
                            font.pixelSize: 13
                            font.family: Theme.fontFamily
                            color: Theme.slate
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                        }
                    }
                    AppIcon { name: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: Theme.slate }
                }
            }
        }
    }
    TextButton {
        objectName: "closeup_sources"
        Layout.topMargin: 12
        text: L10n.sourceDetailedOrgansTitle
        onClicked: RootNavigator.pushRoute("closeup-sources")
    }
}
