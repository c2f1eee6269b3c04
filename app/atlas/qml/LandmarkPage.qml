import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A landmark of a bone: its name, note, the muscles that attach at or near it, the related
// structures, and the way to the bone's page.
ReferencePageFrame {
    id: page
    objectName: "landmarkPage"
    property string itemId
    LandmarkPageState { id: state; itemId: page.itemId }

    ReferenceTitleRow { state: state }
    Text {
        horizontalAlignment: Text.AlignLeft
        visible: text.length > 0
        Layout.fillWidth: true
        text: state.nameLine
        color: Theme.slate
        font: Theme.font("bodyMedium")
    }
    Text {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        text: state.note
        color: Theme.ink
        font: Theme.font("bodyLarge")
        wrapMode: Text.WordWrap
    }
    SectionTitle { visible: state.musclePills.length > 0; Layout.fillWidth: true; Layout.topMargin: 8; title: state.musclesHeading }
    PillFlow { objectName: "landmark_muscles"; pills: state.musclePills }
    SectionTitle { visible: state.structurePills.length > 0; Layout.fillWidth: true; Layout.topMargin: 8; title: state.structuresHeading }
    PillFlow { objectName: "landmark_structures"; pills: state.structurePills }
    Text {
        horizontalAlignment: Text.AlignLeft
        visible: text.length > 0
        Layout.fillWidth: true
        text: state.pendingNote
        color: Theme.slate
        font.family: Theme.fontFamily
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
    PrimaryButton {
        objectName: "landmark_openBone"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: state.boneButton
        onClicked: RootNavigator.pushRoute("bone", {"itemId": state.boneId})
    }
    ReportFooter { state: state }
}
