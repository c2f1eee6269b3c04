// Tone mapping and colour grading of the quality path, after the scene is drawn in linear
// light: exposure (in stops), the tone mapper, contrast and saturation, a light edge blend
// in place of a separate anti-aliasing pass, and the sRGB encoding.
//
// The background is not graded. The view is cleared with alpha 0, and every part adds to
// the alpha where it covers: so a pixel of alpha 0 is background alone. A solid background
// is the clear colour itself; a sky is cleared black and drawn here, looked up along each
// pixel's ray. Telling the background by the depth at the far plane instead would cost a
// depth pass of the whole scene in every frame.
//
// The build makes one shader of this file for each tone mapper, with and without the edge
// blend and the sky (TONE_MAPPER, EDGE_BLEND, SKY_SHOWN): a software rasteriser runs both
// sides of every branch, so a choice left to a uniform would cost every tone mapper, the
// edge blend and the sky lookup in every pixel.
vec3 tmAces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 tmAcesLegacy(vec3 x) { return tmAces(x * 0.6); }
vec3 tmFilmic(vec3 x) {
    x = max(vec3(0.0), x - 0.004);
    vec3 y = (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
    return pow(y, vec3(2.2));
}
vec3 tmNeutral(vec3 c) {
    float x = min(c.r, min(c.g, c.b));
    float offset = x < 0.08 ? x - 6.25 * x * x : 0.04;
    c -= offset;
    float peak = max(c.r, max(c.g, c.b));
    if (peak < 0.8) return c;
    float d = 0.15;
    float newPeak = 1.0 - d * d / (peak + d - 0.8);
    c *= newPeak / peak;
    float g = 1.0 - 1.0 / (0.15 * (peak - newPeak) + 1.0);
    return mix(c, vec3(newPeak), g);
}
vec3 agxCurve(vec3 x) {
    vec3 x2 = x * x;
    vec3 x4 = x2 * x2;
    return 15.5 * x4 * x2 - 40.14 * x4 * x + 31.96 * x4 - 6.868 * x2 * x + 0.4298 * x2 + 0.1191 * x - 0.00232;
}
vec3 tmAgx(vec3 c) {
    const mat3 inset = mat3(0.842479062253094, 0.0423282422610123, 0.0423756549057051,
                            0.0784335999999992, 0.878468636469772, 0.0784336,
                            0.0792237451477643, 0.0791661274605434, 0.879142973793104);
    const mat3 outset = mat3(1.19687900512017, -0.0528968517574562, -0.0529716355144438,
                             -0.0980208811401368, 1.15190312990417, -0.0980434501171241,
                             -0.0990297440797205, -0.0989611768448433, 1.15107367264116);
    c = inset * max(c, vec3(1e-10));
    c = clamp(log2(c), -12.47393, 4.026069);
    c = (c + 12.47393) / 16.49999;
    c = agxCurve(c);
    // the punchy look: a little more saturation and contrast
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = l + 1.4 * (pow(c, vec3(1.35)) - l);
    c = outset * c;
    return pow(max(c, vec3(0.0)), vec3(2.2));
}
vec3 grade(vec3 c) {
    c *= exp2(exposure);
#if TONE_MAPPER == 1
    c = tmAces(c);
#elif TONE_MAPPER == 2
    c = tmAcesLegacy(c);
#elif TONE_MAPPER == 3
    c = tmFilmic(c);
#elif TONE_MAPPER == 4
    c = tmNeutral(c);
#elif TONE_MAPPER == 5
    c = clamp(c, 0.0, 1.0);
#else
    c = tmAgx(c);
#endif
    vec3 lg = log2(max(c, vec3(1e-6)));
    c = exp2((lg - log2(0.18)) * contrast + log2(0.18));
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = max(vec3(0.0), l + (c - l) * saturation);
    return clamp(c, 0.0, 1.0);
}
vec3 encode(vec3 c) {
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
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
// A sample with the background behind what the parts leave of it, graded. One pixel's sky
// stands for its neighbours' too: the sky barely changes from one pixel to the next.
vec3 shade(vec4 s, vec3 sky) { return grade(s.rgb + sky * (1.0 - clamp(s.a, 0.0, 1.0))); }
void MAIN() {
    vec4 src = texture(INPUT, INPUT_UV);
    if (src.a <= 0.0) {
        FRAGCOLOR = vec4(src.rgb + skyAt(INPUT_UV), backgroundAlpha);
        return;
    }
#if !EDGE_BLEND
    FRAGCOLOR = vec4(encode(shade(src, src.a < 1.0 ? skyAt(INPUT_UV) : vec3(0.0))), max(backgroundAlpha, min(src.a, 1.0)));
#else
    vec2 px = 1.0 / INPUT_SIZE;
    vec4 sn = texture(INPUT, INPUT_UV + vec2(0.0, px.y)), ss = texture(INPUT, INPUT_UV - vec2(0.0, px.y));
    vec4 se = texture(INPUT, INPUT_UV + vec2(px.x, 0.0)), sw = texture(INPUT, INPUT_UV - vec2(px.x, 0.0));
    // Looked up only where some of the five samples are not all parts.
    vec3 sky = min(min(src.a, min(sn.a, ss.a)), min(se.a, sw.a)) < 1.0 ? skyAt(INPUT_UV) : vec3(0.0);
    vec3 c = shade(src, sky);
    vec3 n = shade(sn, sky), s = shade(ss, sky), e = shade(se, sky), w = shade(sw, sky);
    vec3 luma = vec3(0.299, 0.587, 0.114);
    float lc = dot(c, luma);
    float range = max(max(abs(dot(n, luma) - lc), abs(dot(s, luma) - lc)), max(abs(dot(e, luma) - lc), abs(dot(w, luma) - lc)));
    float k = smoothstep(0.05, 0.25, range) * 0.5;
    c = mix(c, (n + s + e + w) * 0.25, k);
    FRAGCOLOR = vec4(encode(c), max(backgroundAlpha, min(src.a, 1.0)));
#endif
}
