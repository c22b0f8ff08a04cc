#pragma once

#include <QImage>

class QRhiTexture;

// The GPU-side records of one drawn quad. Their layouts are what the shader
// packages read: keep them in step with shaders/flow.vert and flow.frag.

// Per instance, vertex binding 1.
struct InstanceData
{
    float model[16]; // column-major
    float shading[4]; // left-top, left-bottom, right-top, right-bottom
    float opacity;
    float flip; // 1 for a reflection
};
static_assert(sizeof(InstanceData) == 88);

// std140 block at binding 0, one per item at the QRhi's uniform alignment.
struct UniformBuffer
{
    float viewProjectionMatrix[16];
    float backgroundColor[3];
    float _pad0;
    float reflectionUp;
    float reflectionDown;
    float isReflection; // not read by the shaders
    float _pad1;
};
static_assert(sizeof(UniformBuffer) == 96);

// One entry of a frame's draw list.
struct DrawItem
{
    int slideIndex = -1; // -1: the index label
    bool isReflection = false;
    bool isMark = false;
    QRhiTexture *texture = nullptr;
    InstanceData instance;
    UniformBuffer uniforms;
};

// A decoded cover waiting to be copied into its slide's texture by a frame.
struct PendingTextureUpload
{
    int index = -1;
    QImage image; // RGBA8888
    float width = 1;
    float height = 0;
};
