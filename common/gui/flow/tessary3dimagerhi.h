#pragma once

#include <QMetaType>

class QRhiTexture;

// One slide of a 3D flow: its texture (its own, or the flow's default cover)
// and where it stands now and where the animation moves it.
struct Tessary3DImageRHI
{
    QRhiTexture *texture = nullptr;
    float width = 0; // scene units; always 1
    float height = 0; // the image's height / width
    float radius = 0; // bounding radius for culling
    int index = 0; // kept equal to the slide's list position
    float x = 0;
    float y = 0;
    float z = 0;
    float rotation = 0; // degrees about the vertical axis
    float targetX = 0;
    float targetY = 0;
    float targetZ = 0;
    float targetRotation = 0;
};

Q_DECLARE_METATYPE(Tessary3DImageRHI)
