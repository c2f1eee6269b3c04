import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// One injury or condition: what it is, the anatomy involved (lit together in 3D), its
// symptoms, causes, assessment and management, related exercises and red flags.
ReferencePageFrame {
    id: page
    objectName: "conditionPage"
    property string itemId
    ConditionPageState { id: state; itemId: page.itemId }

    ReferenceTitleRow { state: state }
    Text {
        horizontalAlignment: Text.AlignLeft
        visible: text.length > 0
        Layout.fillWidth: true
        text: state.alsoCalled
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.italic: true
        wrapMode: Text.WordWrap
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        text: state.summary
        color: Theme.ink
        font: Theme.font("bodyLarge")
        wrapMode: Text.WordWrap
    }
    Rectangle {
        Layout.fillWidth: true
        radius: 12
        color: "#FFF4CC"
        implicitHeight: noticeRow.implicitHeight + 24
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon { Layout.alignment: Qt.AlignTop; name: "info"; size: 18; color: "#4A3A00" }
            Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: L10n.cardNotForDiagnosis; color: "#4A3A00"; font: Theme.font("bodySmall"); wrapMode: Text.WordWrap }
        }
    }
    PrimaryButton {
        objectName: "condition_showIn3d"
        Layout.fillWidth: true
        text: L10n.cardShowIn3d
        onClicked: state.showIn3d()
    }
    SectionTitle { Layout.fillWidth: true; Layout.topMargin: 8; title: L10n.conditionAnatomyInvolved }
    PillFlow { objectName: "condition_involved"; pills: state.involvedPills }
    Text {
        horizontalAlignment: Text.AlignLeft
        visible: state.landmarkPills.length > 0
        text: L10n.layerLandmarks
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: 700
    }
    PillFlow {
        objectName: "condition_landmarks"
        pills: state.landmarkPills
        customTap: true
        onPillTapped: (pill) => state.showLandmark(pill.boneId, pill.landmark)
    }
    Repeater {
        model: state.sections
        ColumnLayout {
            required property var modelData
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 0
            SectionTitle { Layout.fillWidth: true; title: modelData.title }
            BulletCard { items: modelData.items }
        }
    }
    SectionTitle {
        visible: state.stretchRows.length + state.strengthenRows.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 8
        title: L10n.conditionRelatedExercises
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        visible: state.stretchRows.length + state.strengthenRows.length > 0
        Layout.fillWidth: true
        text: L10n.conditionExercisesNote
        color: Theme.slate
        font: Theme.font("bodySmall")
        wrapMode: Text.WordWrap
    }
    Repeater {
        model: [{"title": L10n.conditionStretches, "rows": state.stretchRows}, {"title": L10n.conditionStrengthening, "rows": state.strengthenRows}]
        ColumnLayout {
            required property var modelData
            visible: modelData.rows.length > 0
            Layout.fillWidth: true
            spacing: 6
            Text { horizontalAlignment: Text.AlignLeft; text: modelData.title; color: Theme.ink; font.family: Theme.fontFamily; font.pixelSize: 14; font.weight: 700 }
            AppCard {
                Layout.fillWidth: true
                implicitHeight: exRows.implicitHeight + 2 * padding
                ColumnLayout {
                    id: exRows
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: modelData.rows
                        ColumnLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 2
                            Text { horizontalAlignment: Text.AlignLeft; text: modelData.heading; color: Theme.slate; font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: 700; font.letterSpacing: 0.6 }
                            Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: modelData.text; color: Theme.ink; font: Theme.font("bodyMedium"); wrapMode: Text.WordWrap }
                            TapHandler { onTapped: RootNavigator.pushRoute("muscle", {"itemId": modelData.muscleId}) }
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "condition_redFlags"
        Layout.fillWidth: true
        Layout.topMargin: 8
        radius: 16
        color: "#FBE9E7"
        border.color: Qt.rgba(0.702, 0.149, 0.118, 0.25)
        implicitHeight: flags.implicitHeight + 32
        ColumnLayout {
            id: flags
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            RowLayout {
                spacing: 8
                AppIcon { name: "warning"; size: 18; color: "#B3261E" }
                Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: L10n.conditionRedFlags; color: "#B3261E"; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 700; wrapMode: Text.WordWrap }
            }
            BulletCard { items: state.redFlags; dotColor: "#B3261E"; visible: state.redFlags.length > 0; color: "transparent"; border.width: 0; padding: 0 }
            Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: L10n.conditionRedFlagsAdvice; color: Theme.ink; font: Theme.font("bodySmall"); wrapMode: Text.WordWrap }
        }
    }
    ReportFooter { state: state }
}
