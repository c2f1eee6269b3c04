import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The reference page of one bone: regions, names, description, its landmarks as the
// content groups them, joints, the muscles attached to it and the ways into the atlas.
ReferencePageFrame {
    id: page
    objectName: "bonePage"
    property string itemId
    BonePageState { id: bone; objectName: "boneState"; itemId: page.itemId }

    component LandmarkRows: ColumnLayout {
        id: rows
        property var items: []
        spacing: 0
        Repeater {
            model: rows.items
            ColumnLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 2
                Layout.topMargin: 12
                Layout.bottomMargin: index === rows.items.length - 1 ? 4 : 12
                Text {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: modelData.name
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: 700
                    wrapMode: Text.WordWrap
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    visible: modelData.latin.length > 0
                    Layout.fillWidth: true
                    text: modelData.latin
                    color: Theme.slate
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.italic: true
                    wrapMode: Text.WordWrap
                }
                Text {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: modelData.note
                    color: Theme.ink
                    font: Theme.font("bodyMedium")
                    wrapMode: Text.WordWrap
                }
                TextButton {
                    objectName: "landmark_show_" + modelData.landmark
                    visible: modelData.landmark.length > 0
                    text: "\u25CE  " + L10n.landmarkShowOnModel
                    onClicked: bone.showLandmarkOnModel(modelData.landmark)
                }
                Rectangle {
                    visible: index < rows.items.length - 1
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    height: 1
                    color: Theme.divider
                }
            }
        }
    }

    ReferenceTitleRow { state: bone }
    Text {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        text: bone.description
        color: Theme.ink
        font: Theme.font("bodyLarge")
        wrapMode: Text.WordWrap
    }
    SectionTitle { Layout.fillWidth: true; Layout.topMargin: 8; title: L10n.layerLandmarks }
    AppCard {
        visible: bone.ungroupedLandmarks.length > 0
        Layout.fillWidth: true
        implicitHeight: ungrouped.implicitHeight + 2 * padding
        LandmarkRows { id: ungrouped; width: parent.width; items: bone.ungroupedLandmarks }
    }
    Repeater {
        model: bone.landmarkGroups
        AppCard {
            id: groupCard
            required property var modelData
            property bool expanded: false
            Layout.fillWidth: true
            implicitHeight: groupColumn.implicitHeight + 2 * padding
            ColumnLayout {
                id: groupColumn
                width: parent.width
                spacing: 0
                RowLayout {
                    objectName: "landmarkGroup_" + groupCard.modelData.title
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: groupCard.modelData.title; color: Theme.ink; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 700 }
                        Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: groupCard.modelData.countLine; color: Theme.slate; font.family: Theme.fontFamily; font.pixelSize: 13 }
                    }
                    AppIcon { name: groupCard.expanded ? "expand_less" : "expand_more"; color: Theme.slate }
                    TapHandler { onTapped: groupCard.expanded = !groupCard.expanded }
                }
                LandmarkRows { visible: groupCard.expanded; Layout.fillWidth: true; items: groupCard.modelData.rows }
            }
        }
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        visible: text.length > 0
        Layout.fillWidth: true
        text: bone.pendingLandmarksNote
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
    SectionTitle { Layout.fillWidth: true; Layout.topMargin: 8; title: L10n.boneJoints }
    BulletCard { objectName: "bone_articulations"; items: bone.articulations }
    SectionTitle { visible: bone.musclePills.length > 0; Layout.fillWidth: true; Layout.topMargin: 8; title: bone.musclesHeading }
    PillFlow { objectName: "bone_muscles"; pills: bone.musclePills }
    RelatedConditionsSection { pills: bone.relatedConditions }
    PrimaryButton {
        objectName: "bone_showIn3d"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: L10n.cardShowIn3d
        onClicked: bone.showIn3d(false)
    }
    OutlinedButton {
        objectName: "bone_isolate"
        visible: bone.musclePills.length > 0
        Layout.fillWidth: true
        text: L10n.attachmentsShow
        onClicked: bone.showIn3d(true)
    }
    ReportFooter { state: bone }
}
