import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The library tab (reference layout): conditions, courses, close-up models and animals to
// look up, the assignments when there are any, and the practice cards.
Rectangle {
    id: page
    objectName: "libraryPage"
    property string title
    property bool shown: true
    color: Theme.paper

    LibraryPageState { id: library }

    // A link asked for the assignments: scroll them into view once they are laid out (the
    // section may only just have appeared; while the layout still moves it, the scroll
    // follows for a moment).
    property bool followingSection: false
    function showRequestedSection() {
        if (LibrarySection.value !== "assignments" || !assignments.visible || assignments.y <= 0) return
        LibrarySection.value = ""
        followingSection = true
        followEnd.restart()
        scrollToSection()
    }
    function scrollToSection() {
        const top = assignments.y + column.y - 16
        // As little as shows the whole section, never past its top.
        const y = Math.min(top, assignments.y + column.y + assignments.height + 16 - flick.height)
        scroll.to = Math.max(0, Math.min(Math.max(y, 0), flick.contentHeight - flick.height))
        scroll.restart()
    }
    Timer { id: followEnd; interval: 600; onTriggered: page.followingSection = false }
    Connections {
        target: flick
        enabled: page.followingSection
        function onHeightChanged() { page.scrollToSection() }
        function onContentHeightChanged() { page.scrollToSection() }
    }
    Connections {
        target: LibrarySection
        function onChanged() { page.showRequestedSection() }
    }
    Component.onCompleted: showRequestedSection()

    Flickable {
        id: flick
        objectName: "library_list"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16 + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        NumberAnimation on contentY { id: scroll; running: false; duration: 250; easing.type: Easing.OutCubic }

        ColumnLayout {
            id: column
            width: Math.min(720, flick.width) - 40
            x: (flick.width - width) / 2
            y: 16
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    objectName: "library_title"
                    Layout.fillWidth: true
                    text: L10n.tabLibrary
                    color: Theme.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 26
                    font.weight: 800
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                AppIconButton {
                    objectName: "open_settings"
                    iconName: "settings"
                    tooltip: L10n.settingsTitle
                    onClicked: RootNavigator.pushRoute("settings")
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: L10n.libraryLookUpIntro
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }

            SectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 18
                title: L10n.libraryBrowseHeading
            }
            ConditionsTile {
                objectName: "library_conditions"
                Layout.fillWidth: true
            }
            NavCard {
                objectName: "library_courses"
                Layout.fillWidth: true
                Layout.topMargin: 12
                iconName: "school"
                iconOutlined: true
                title: L10n.courseCourses
                subtitle: L10n.courseCountCoursesAndExams(library.courseCount)
                onTapped: library.openCourses()
            }
            NavCard {
                objectName: "library_closeups"
                visible: library.closeUpsShown
                Layout.fillWidth: true
                Layout.topMargin: 12
                iconName: "zoom_in"
                title: L10n.tourDetailedOrgans
                subtitle: L10n.closeUpHeartEyeBrainLungsAndMore
                onTapped: library.openCloseUps()
            }
            NavCard {
                objectName: "library_animals"
                Layout.fillWidth: true
                Layout.topMargin: 12
                iconName: "pets"
                iconOutlined: true
                title: L10n.tourAnimals
                subtitle: L10n.layerAnimalsSubtitle
                onTapped: library.openAnimals()
            }

            AssignmentsSection {
                id: assignments
                objectName: "library_assignments"
                visible: hasContent
                Layout.fillWidth: true
                Layout.topMargin: 22
                onVisibleChanged: page.showRequestedSection()
                onYChanged: page.followingSection ? page.scrollToSection() : page.showRequestedSection()
                onHeightChanged: if (page.followingSection) page.scrollToSection()
            }

            SectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 22
                title: L10n.quizQuizzesHeading
            }
            Text {
                Layout.fillWidth: true
                text: L10n.quizOptionalTestYourself
                color: "#4A535E"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            NavCard {
                objectName: "library_custom_quiz"
                Layout.fillWidth: true
                Layout.topMargin: 12
                iconName: "tune"
                title: L10n.quizCustom
                subtitle: L10n.quizSetupChooseHint
                onTapped: library.openCustomQuiz()
            }
            NavCard {
                objectName: "library_typing"
                Layout.fillWidth: true
                Layout.topMargin: 12
                iconName: "keyboard"
                iconOutlined: true
                title: L10n.quizModeTypeIt
                subtitle: L10n.quizTypedAnswerHint
                onTapped: library.openTypingDrill()
            }
            StudyPlanBanner {
                objectName: "library_plan"
                Layout.fillWidth: true
                Layout.topMargin: 12
                onStartRequested: RootNavigator.pushRoute("study-plan", {})
            }
        }
    }
}
