import QtQuick
import Veltrisa.App

// A goal's minutes a day over the unit, filled while selected.
Rectangle {
    property int minutes
    property bool selected: false
    width: 52; height: 52; radius: 14
    color: selected ? Theme.indigo : Theme.mist
    Accessible.name: L10n.onboardingGoalMinutes(minutes)
    Column {
        anchors.centerIn: parent
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: minutes; font.family: Theme.fontFamily; font.pixelSize: 19; font.weight: 800; color: selected ? Theme.white : Theme.navy }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: L10n.onboardingGoalMinutesUnit; font.family: Theme.fontFamily; font.pixelSize: 11; color: selected ? Theme.white : Theme.slate }
    }
}
