import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The dark first page: the body in 3D, cross-fading between its muscles and its systems.
Item {
    id: welcome
    property string pictureBase
    signal started()
    property bool swapped: false
    // With reduced motion the first picture stays.
    readonly property bool showSystems: swapped && !IntroMotion.reduced
    Timer {
        interval: 3200
        running: welcome.visible && !IntroMotion.reduced
        repeat: true
        onTriggered: welcome.swapped = !welcome.swapped
        onRunningChanged: if (!running) welcome.swapped = false
    }

    Item {
        id: pictures
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: lower.top
        anchors.bottomMargin: 16
        Accessible.role: Accessible.Graphic
        Accessible.name: L10n.tourHumanModel
        Image {
            anchors.fill: parent
            source: welcome.pictureBase + "hero.svg"
            fillMode: Image.PreserveAspectFit
            verticalAlignment: Image.AlignBottom
            sourceSize.height: 600
            opacity: welcome.showSystems ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 900 } }
        }
        Image {
            anchors.fill: parent
            source: welcome.pictureBase + "hero_systems.svg"
            fillMode: Image.PreserveAspectFit
            verticalAlignment: Image.AlignBottom
            sourceSize.height: 600
            opacity: welcome.showSystems ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 900 } }
        }
    }
    ColumnLayout {
        id: lower
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        spacing: 12
        RowLayout {
            spacing: 10
            LogoMark { Layout.preferredWidth: 28; Layout.preferredHeight: 28 }
            Text { text: "Veltrisa"; color: Theme.white; font.family: Theme.fontFamily; font.pixelSize: 17; font.weight: 800 }
        }
        Text {
            Layout.fillWidth: true
            text: L10n.tourWholeBody
            wrapMode: Text.Wrap
            color: Theme.white
            font.family: Theme.fontFamily; font.pixelSize: 32; font.weight: 800
            Accessible.role: Accessible.Heading
        }
        Text {
            Layout.fillWidth: true
            text: L10n.tourLearnDaily
            wrapMode: Text.Wrap
            color: "#D5DCEA"
            font.family: Theme.fontFamily; font.pixelSize: 16
        }
        Button54 {
            objectName: "welcome_start"
            Layout.fillWidth: true
            text: L10n.tourGetStarted
            onClicked: welcome.started()
        }
    }
    component Button54: Rectangle {
        id: b
        property string text
        signal clicked()
        implicitHeight: 54
        radius: 14
        color: Theme.white
        Text { anchors.centerIn: parent; text: b.text; color: Theme.navy; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 700 }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: b.clicked() }
        Accessible.role: Accessible.Button
        Accessible.name: text
    }
}
