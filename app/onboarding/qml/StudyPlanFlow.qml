import QtQuick
import Veltrisa.App

// The study-plan questions: the questionnaire's goal and reminder steps alone.
OnboardingFlow {
    objectName: "studyPlanFlow"
    studyPlan: true
}
