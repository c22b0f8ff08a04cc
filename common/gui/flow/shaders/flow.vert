#version 440

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 instanceModel_row0;
layout(location = 3) in vec4 instanceModel_row1;
layout(location = 4) in vec4 instanceModel_row2;
layout(location = 5) in vec4 instanceModel_row3;
layout(location = 6) in vec4 instanceShading1;
layout(location = 7) in float instanceOpacity;
layout(location = 8) in float instanceFlip;

layout(location = 0) out vec2 vTexCoord;
layout(location = 1) out vec2 vLocalPos;
layout(location = 2) flat out vec4 vInstanceShading;
layout(location = 3) flat out float vInstanceOpacity;
layout(location = 4) flat out float vIsReflection;

layout(std140, binding = 0) uniform UniformBuffer {
    mat4 viewProjectionMatrix;
    vec3 backgroundColor;
    float _pad0;
    float reflectionUp;
    float reflectionDown;
    float isReflection;
    float _pad1;
} ubuf;

void main()
{
    // The instance carries the model matrix in column-major order.
    mat4 model = mat4(instanceModel_row0, instanceModel_row1, instanceModel_row2, instanceModel_row3);
    gl_Position = ubuf.viewProjectionMatrix * model * vec4(position, 1.0);
    vTexCoord = instanceFlip != 0.0 ? vec2(texCoord.x, 1.0 - texCoord.y) : texCoord;
    vLocalPos = position.xy;
    vInstanceShading = instanceShading1;
    vInstanceOpacity = instanceOpacity;
    vIsReflection = instanceFlip;
}
