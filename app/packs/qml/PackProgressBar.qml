import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A thin progress bar in the app's navy; runs without a value while the total is unknown.
ProgressBar {
    id: bar
    from: 0
    to: 1
    implicitHeight: 4
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: bar.implicitHeight
        radius: height / 2
        color: Theme.mist
    }
    contentItem: Item {
        implicitHeight: bar.implicitHeight
        Rectangle {
            visible: !bar.indeterminate
            x: bar.mirrored ? parent.width - width : 0
            width: bar.position * parent.width
            height: parent.height
            radius: height / 2
            color: Theme.navy
        }
        Rectangle {
            id: runner
            visible: bar.indeterminate
            width: parent.width / 3
            height: parent.height
            radius: height / 2
            color: Theme.navy
            XAnimator on x {
                running: bar.indeterminate && bar.visible
                from: -runner.width
                to: bar.width
                duration: 1200
                loops: Animation.Infinite
            }
        }
        clip: true
    }
}
