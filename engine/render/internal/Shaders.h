#pragma once

namespace engine::gl::shaders {

// Meshes: one directional light with a shadow map, up to four point lights, ambient, a travelling
// glow along u (_Progress) and an opacity (_Transparency, 1 fully shown).
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// Compiled once per set of switches a draw needs (see LitPrograms): LIT (the sun and the ambient),
// SHADOWS (the sun's shadow map), POINTS (point lights), SPECULAR (the sun's highlight) and
// PROGRESS (the glow), each 0 or 1, are defined in front of this text with the #version line.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowTexel;
uniform vec3 uCamPos;
uniform vec3 uEmission;
uniform float uProgress;
uniform float uAlpha;
uniform float uTiling;
uniform int uPointCount;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];

#if SHADOWS
float Shadow(float nl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float bias = max(0.004 * (1.0 - nl), 0.0012);
    // Four taps of the hardware's 2x2 comparison filter: soft edges at a quarter of the cost of 3x3.
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
    return s * 0.25;
}
#endif

void main() {
    vec4 base = uColor * texture(uTex, vUv * uTiling);
    vec3 c = base.rgb;
#if LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float nl = max(dot(n, -uLightDir), 0.0);
#if SHADOWS
    float sh = nl > 0.0 ? Shadow(nl) : 1.0;
#else
    float sh = 1.0;
#endif
    vec3 light = uAmbient + uLightColor * (nl * sh);
#if POINTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPosRange[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / max(uPointPosRange[i].w, 0.001), 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 0.0001)), 0.0) * fall * fall;
    }
#endif
    c = c * light;
#if SPECULAR
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(v - uLightDir);
    c += uLightColor * (nl > 0.0 ? pow(max(dot(n, h), 0.0), 32.0) * 0.2 * sh : 0.0);
#endif
#endif
    c += uEmission;
#if PROGRESS
    float d = (vUv.x - uProgress) / 0.06;
    c = mix(c, c * 1.35, step(vUv.x, uProgress) * 0.6) + vec3(1.0, 0.95, 0.75) * exp(-d * d) * 1.1;
#endif
    fragColor = vec4(c, base.a * uAlpha);
}
)";

inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Lines, trails, particles, sprites: unlit, per-vertex colour.
inline constexpr const char* kStripVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kStripFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec4 uTint;
uniform float uProgress;
uniform float uAlpha;
void main() {
    vec4 c = vColor * uTint * texture(uTex, vUv);
    if (uProgress >= 0.0) {
        float d = (vUv.x - uProgress) / 0.06;
        c.rgb = mix(c.rgb, c.rgb * 1.35, step(vUv.x, uProgress) * 0.6) + vec3(1.0, 0.95, 0.75) * exp(-d * d) * 1.1;
    }
    fragColor = vec4(c.rgb, c.a * uAlpha);
}
)";

// Dear ImGui draw lists: 2D positions, colours as bytes.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// A vertical gradient behind everything for cameras that clear to a sky.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in float vHeight;
out vec4 fragColor;
uniform vec3 uHorizon;
uniform vec3 uZenith;
void main() { fragColor = vec4(mix(uHorizon, uZenith, smoothstep(0.0, 1.0, vHeight)), 1.0); }
)";

}  // namespace engine::gl::shaders
