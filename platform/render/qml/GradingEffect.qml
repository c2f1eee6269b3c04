import QtQuick3D

// The grading pass of the quality path (see grading.frag); the viewer sets its values.
Effect {
    property real exposure: 0
    property real contrast: 1
    property real saturation: 1
    property int toneMapper: 0
    property real edgeBlend: 0
    passes: Pass {
        shaders: Shader {
            stage: Shader.Fragment
            shader: "qrc:/veltrisa/render/shaders/grading.frag"
        }
    }
}
