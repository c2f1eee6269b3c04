import QtQuick
import QtQuick3D

// The grading pass of the quality path (see grading.frag); the viewer sets its values.
Effect {
    // The shader made for the edge blend and the sky in use (see grading.frag).
    property url shaderUrl: "qrc:/veltrisa/render/shaders/grading_00.frag"
    property real backgroundAlpha: 1  // what the background's alpha is on screen
    // The sky (when there is one), drawn by the pass from its cube map along each pixel's ray:
    // ndc.x * skyRight + ndc.y * skyUp + skyForward.
    property TextureInput skyMap: TextureInput {}
    property vector3d skyRight: Qt.vector3d(1, 0, 0)
    property vector3d skyUp: Qt.vector3d(0, 1, 0)
    property vector3d skyForward: Qt.vector3d(0, 0, -1)
    // The grade, looked up: the table the viewer makes for the grading in use.
    property TextureInput gradingTable: TextureInput {}
    passes: Pass {
        shaders: Shader {
            stage: Shader.Fragment
            shader: shaderUrl
        }
    }
}
