#version 440
// Tone mapping and colour grading of the quality path, after the scene is drawn in linear
// light, and a light edge blend in place of a separate anti-aliasing pass. It is the view's
// own pass onto the window: the 3D view draws into a texture of linear values, and this
// pass shows that texture graded (a pass of the 3D renderer's own would draw into one more
// texture, which the window would then copy). The grade itself (exposure, tone mapper,
// contrast, saturation and the sRGB encoding) is looked up in a table the viewer makes for
// the grading in use (see grading.h): TABLE_SIZE entries a channel over the shaped input
// sqrt(c / (c + TABLE_KNEE)), one slice per blue entry side by side.
//
// The background is not graded. The view is cleared with alpha 0, and every part adds to
// the alpha where it covers: so a pixel of alpha 0 is background alone. A solid background
// is the clear colour itself; a sky is cleared black and drawn here, looked up along each
// pixel's ray. Telling the background by the depth at the far plane instead would cost a
// depth pass of the whole scene in every frame.
//
// The build makes one shader of this file with and without the edge blend and the sky
// (EDGE_BLEND; SKY_SHOWN 0 without, 1 its six faces, 2 by height alone, for a sky that
// changes with height only): a software rasteriser runs both sides of every branch, so a
// choice left to a uniform would cost the edge blend and the sky lookup in every pixel.
//
// The pass covers only the part of the view where parts can be (`area`, in the view's
// texture coordinates), which the viewer finds from their bounds on screen; the rest of the
// window is background, drawn underneath by the BACKDROP build of this file, without grading:
// the sky, or the solid background as the view holds it.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // The ray of a pixel: ndc.x * skyRight + ndc.y * skyUp + skyForward.
    vec3 skyRight;
    vec3 skyUp;
    vec3 skyForward;
    float skyFaceSize;     // texels along a side of one of the sky's faces
    vec2 texel;            // one texel of the view's texture
    float backgroundAlpha; // what the background's alpha is on screen
    float flipY;           // 1 where the view's texture has its first row at the bottom
    vec4 area;             // what the pass covers: x, y, width, height in the view's texture coordinates
};
#if !BACKDROP || !SKY_SHOWN
layout(binding = 1) uniform sampler2D source;        // the 3D view
#endif
#if !BACKDROP
layout(binding = 2) uniform sampler2D gradingTable;
#endif
layout(binding = 3) uniform sampler2D skyMap;        // the sky's six faces side by side, or its ramp

#if !BACKDROP
vec3 graded(vec3 c) {
    c = max(c, vec3(0.0));
    vec3 u = sqrt(c / (c + TABLE_KNEE)) * (TABLE_SIZE - 1.0);
    float slice = min(floor(u.b), TABLE_SIZE - 2.0);
    // The table's first row (green 0) is the image's top row.
    vec2 at = vec2((slice * TABLE_SIZE + u.r + 0.5) / (TABLE_SIZE * TABLE_SIZE), (u.g + 0.5) / TABLE_SIZE);
    vec3 near = texture(gradingTable, at).rgb;
    vec3 far = texture(gradingTable, at + vec2(1.0 / TABLE_SIZE, 0.0)).rgb;
    return mix(near, far, u.b - slice);
}
#endif

// The sky along the pixel's ray, in the values the view would have drawn it with; none on
// a solid background, which is in the scene's pixels already. The faces lie in the order
// +x, -x, +y, -y, +z, -z, each with the orientation of a cube map's face.
vec3 skyAt(vec2 uv) {
#if SKY_SHOWN == 2
    // A sky that changes with height only, in a row from straight down to straight up.
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    vec3 d = ndc.x * skyRight + ndc.y * skyUp + skyForward;
    return texture(skyMap, vec2(d.y * inversesqrt(dot(d, d)) * 0.5 + 0.5, 0.5)).rgb;
#elif SKY_SHOWN
    vec2 ndc = vec2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    vec3 d = ndc.x * skyRight + ndc.y * skyUp + skyForward;
    // The view looks its sky up with x the other way round (the cube seen from inside).
    d.x = -d.x;
    vec3 a = abs(d);
    vec3 s = step(vec3(0.0), d) * 2.0 - 1.0;  // the signs, 1 at zero
    // The major axis, without branches.
    float onX = step(a.y, a.x) * step(a.z, a.x);
    float onY = (1.0 - onX) * step(a.z, a.y);
    float onZ = 1.0 - onX - onY;
    float major = max(onX * a.x + onY * a.y + onZ * a.z, 1e-6);
    float sc = onX * (-s.x * d.z) + onY * d.x + onZ * (s.z * d.x);
    float tc = onX * (-d.y) + onY * (s.y * d.z) + onZ * (-d.y);
    float face = onX * (0.5 - 0.5 * s.x) + onY * (2.5 - 0.5 * s.y) + onZ * (4.5 - 0.5 * s.z);
    // Within the face, kept half a texel off its edges so that no sample reaches the next.
    float edge = 0.5 / skyFaceSize;
    vec2 st = clamp(vec2(sc, tc) / major * 0.5 + 0.5, vec2(edge), vec2(1.0 - edge));
    return texture(skyMap, vec2((face + st.x) / 6.0, st.y)).rgb;
#else
    return vec3(0.0);
#endif
}

// A sample with the background behind what the parts leave of it, graded and encoded. One
// pixel's sky stands for its neighbours' too: the sky barely changes from one pixel to the
// next.
#if !BACKDROP
vec3 shade(vec4 s, vec3 sky) { return graded(s.rgb + sky * (1.0 - clamp(s.a, 0.0, 1.0))); }
#endif

void main() {
    vec2 at = area.xy + qt_TexCoord0 * area.zw;
    vec2 uv = vec2(at.x, mix(at.y, 1.0 - at.y, flipY));
#if BACKDROP && SKY_SHOWN
    fragColor = vec4(skyAt(at), backgroundAlpha) * qt_Opacity;  // the view is cleared black under a sky
#elif BACKDROP
    fragColor = vec4(texture(source, uv).rgb, backgroundAlpha) * qt_Opacity;
#else
    vec4 src = texture(source, uv);
    // Looked up once: both sides of the background test below are run in every pixel.
    vec3 sky = skyAt(at);
    vec4 background = vec4(src.rgb + sky, backgroundAlpha);
#if !EDGE_BLEND
    vec4 part = vec4(shade(src, sky), max(backgroundAlpha, min(src.a, 1.0)));
#else
    vec4 sn = texture(source, uv + vec2(0.0, texel.y)), ss = texture(source, uv - vec2(0.0, texel.y));
    vec4 se = texture(source, uv + vec2(texel.x, 0.0)), sw = texture(source, uv - vec2(texel.x, 0.0));
    vec3 c = shade(src, sky);
    vec3 n = shade(sn, sky), s = shade(ss, sky), e = shade(se, sky), w = shade(sw, sky);
    // The luma of the encoded colours squared, close to that of the linear ones.
    vec3 luma = vec3(0.299, 0.587, 0.114);
    float lc = dot(c * c, luma);
    float range = max(max(abs(dot(n * n, luma) - lc), abs(dot(s * s, luma) - lc)), max(abs(dot(e * e, luma) - lc), abs(dot(w * w, luma) - lc)));
    float k = smoothstep(0.05, 0.25, range) * 0.5;
    vec4 part = vec4(mix(c, (n + s + e + w) * 0.25, k), max(backgroundAlpha, min(src.a, 1.0)));
#endif
    fragColor = (src.a <= 0.0 ? background : part) * qt_Opacity;
#endif
}
