// Tone mapping and colour grading of the quality path, after the scene is drawn in linear
// light, and a light edge blend in place of a separate anti-aliasing pass. The grade itself
// (exposure, tone mapper, contrast, saturation and the sRGB encoding) is looked up in a
// table the viewer makes for the grading in use (see grading.h): TABLE_SIZE entries a
// channel over the shaped input sqrt(c / (c + TABLE_KNEE)), one slice per blue entry side
// by side.
//
// The background is not graded. The view is cleared with alpha 0, and every part adds to
// the alpha where it covers: so a pixel of alpha 0 is background alone. A solid background
// is the clear colour itself; a sky is cleared black and drawn here, looked up along each
// pixel's ray. Telling the background by the depth at the far plane instead would cost a
// depth pass of the whole scene in every frame.
//
// The build makes one shader of this file with and without the edge blend and the sky
// (EDGE_BLEND, SKY_SHOWN): a software rasteriser runs both sides of every branch, so a
// choice left to a uniform would cost the edge blend and the sky lookup in every pixel.
vec3 graded(vec3 c) {
    c = max(c, vec3(0.0));
    vec3 u = sqrt(c / (c + TABLE_KNEE)) * (TABLE_SIZE - 1.0);
    float slice = min(floor(u.b), TABLE_SIZE - 2.0);
    // The table's image has its first row (green 0) at the top, where v is 1.
    vec2 at = vec2((slice * TABLE_SIZE + u.r + 0.5) / (TABLE_SIZE * TABLE_SIZE), 1.0 - (u.g + 0.5) / TABLE_SIZE);
    vec3 near = texture(gradingTable, at).rgb;
    vec3 far = texture(gradingTable, at + vec2(1.0 / TABLE_SIZE, 0.0)).rgb;
    return mix(near, far, u.b - slice);
}
// The sky along the pixel's ray, in the values the view would have drawn it with; none on
// a solid background, which is in the scene's pixels already.
vec3 skyAt(vec2 uv) {
#if SKY_SHOWN
    vec2 ndc = uv * 2.0 - 1.0;
    return texture(skyMap, ndc.x * skyRight + ndc.y * skyUp + skyForward).rgb;
#else
    return vec3(0.0);
#endif
}
// A sample with the background behind what the parts leave of it, graded and encoded. One
// pixel's sky stands for its neighbours' too: the sky barely changes from one pixel to the
// next.
vec3 shade(vec4 s, vec3 sky) { return graded(s.rgb + sky * (1.0 - clamp(s.a, 0.0, 1.0))); }
void MAIN() {
    vec4 src = texture(INPUT, INPUT_UV);
    // Looked up once: both sides of the background test below are run in every pixel.
    vec3 sky = skyAt(INPUT_UV);
    vec4 background = vec4(src.rgb + sky, backgroundAlpha);
#if !EDGE_BLEND
    vec4 part = vec4(shade(src, sky), max(backgroundAlpha, min(src.a, 1.0)));
#else
    vec2 px = 1.0 / INPUT_SIZE;
    vec4 sn = texture(INPUT, INPUT_UV + vec2(0.0, px.y)), ss = texture(INPUT, INPUT_UV - vec2(0.0, px.y));
    vec4 se = texture(INPUT, INPUT_UV + vec2(px.x, 0.0)), sw = texture(INPUT, INPUT_UV - vec2(px.x, 0.0));
    vec3 c = shade(src, sky);
    vec3 n = shade(sn, sky), s = shade(ss, sky), e = shade(se, sky), w = shade(sw, sky);
    // The luma of the encoded colours squared, close to that of the linear ones.
    vec3 luma = vec3(0.299, 0.587, 0.114);
    float lc = dot(c * c, luma);
    float range = max(max(abs(dot(n * n, luma) - lc), abs(dot(s * s, luma) - lc)), max(abs(dot(e * e, luma) - lc), abs(dot(w * w, luma) - lc)));
    float k = smoothstep(0.05, 0.25, range) * 0.5;
    vec4 part = vec4(mix(c, (n + s + e + w) * 0.25, k), max(backgroundAlpha, min(src.a, 1.0)));
#endif
    FRAGCOLOR = src.a <= 0.0 ? background : part;
}
