#version 440

layout(location = 0) in vec2 vTexCoord;
layout(location = 1) in vec2 vLocalPos;
layout(location = 2) flat in vec4 vInstanceShading;
layout(location = 3) flat in float vInstanceOpacity;
layout(location = 4) flat in float vIsReflection;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform UniformBuffer {
    mat4 viewProjectionMatrix;
    vec3 backgroundColor;
    float _pad0;
    float reflectionUp;
    float reflectionDown;
    float isReflection;
    float _pad1;
} ubuf;

layout(binding = 1) uniform sampler2D coverTexture;

void main()
{
    vec4 texel = texture(coverTexture, vTexCoord);
    float sx = clamp(vLocalPos.x + 0.5, 0.0, 1.0);
    float sy = clamp(vLocalPos.y + 0.5, 0.0, 1.0);
    // Corners: x left-top, y left-bottom, z right-top, w right-bottom.
    float shading = mix(mix(vInstanceShading.y, vInstanceShading.x, sy),
                        mix(vInstanceShading.w, vInstanceShading.z, sy), sx);
    float amount = shading * vInstanceOpacity;
    if (vIsReflection > 0.5)
        amount *= mix(ubuf.reflectionUp, ubuf.reflectionDown, vTexCoord.y);
    // A little noise hides the banding of long dark gradients.
    float r = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.546875);
    amount = clamp(amount + (r - 0.5) / 255.0, 0.0, 1.0);
    // Shading blends towards the background instead of darkening to black.
    fragColor = vec4(mix(ubuf.backgroundColor, texel.rgb, amount), texel.a);
}
