#pragma once

#include <QMetaType>

// The 21 numbers that shape a 3D flow: how it animates, where the camera
// stands and how the slides are spread. The flow copies one in at
// construction and whenever a look is chosen; the custom look is one of the
// built-ins changed value by value through the flow's setters.
struct Preset
{
    float animationStep; // fraction of the remaining distance covered per frame
    float animationSpeedUp; // factor applied to the step by every move
    float animationStepMax; // upper bound of the step
    float fadeOutDist; // distance over which slides fade to the background
    float rotationCatchUp; // extra factor for the rotation's approach
    float lightStrength; // how much the view tilt widens the fade distance
    float viewRotateAdd; // added to the view tilt by a move during a move
    float viewRotateDecay; // fraction by which the tilt returns to 0 per frame
    float maxAngle; // degrees of view rotation at full tilt
    float cfX; // camera translation
    float cfY;
    float cfZ;
    float cfRX; // camera rotation about x, y and z (degrees)
    float cfRY;
    float cfRZ;
    float rotation; // rotation of the right-hand side slides (degrees)
    float xDistance; // x spacing between side slides
    float centerDistance; // x gap between the centre and the first side slide
    float zDistance; // depth step per slide away from the centre
    float yDistance; // downward step per slide away from the centre
    float zoom; // vertical field of view of the click hit test (degrees)
};

Q_DECLARE_METATYPE(Preset)

// The built-in looks, numbered as the FLOW_TYPE_GL setting stores them;
// Custom (5) is a look whose parameters were set one by one.
enum class FlowType : int {
    Classic = 0,
    Stripe = 1,
    OverlappedStripe = 2,
    Modern = 3,
    Roulette = 4,
    Custom = 5,
};

// Texture quality of a flow, 0 (lowest) to 3, stored as an int; each flow
// decides what a level changes (cover size, how many slides are loaded).
enum class Performance : int {
    Low = 0,
    Medium = 1,
    High = 2,
    Ultra = 3,
};

// The five built-in looks, identical in both programs.
inline constexpr Preset classicPreset { 0.08f, 1.5f, 0.1f, 2.0f, 1.5f,   3.0f,  0.08f, 0.08f, 30.0f, 0.0f, -0.2f,
                                        -7.0f, 0.0f, 0.0f, 0.0f, -40.0f, 0.18f, 1.0f,  0.1f,  0.0f,  22.0f };

inline constexpr Preset stripePreset { 0.08f, 1.5f, 0.1f, 6.0f, 1.5f, 4.0f, 0.08f, 0.08f, 30.0f, 0.0f, -0.2f,
                                       -7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.1f, 0.2f,  0.01f, 0.0f,  22.0f };

inline constexpr Preset overlappedStripePreset { 0.08f, 1.5f, 0.1f, 2.0f, 1.5f, 3.0f,  0.08f, 0.08f, 30.0f, 0.0f, -0.2f,
                                                 -7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.18f, 1.0f,  0.1f,  0.0f,  22.0f };

inline constexpr Preset modernPreset { 0.08f, 1.5f,  0.1f, 3.0f, 1.5f,   3.0f,  0.01f, 0.02f, 20.0f, 0.0f, 0.0f,
                                       -8.0f, 15.0f, 0.0f, 0.0f, -50.0f, 0.18f, 1.0f,  0.1f,  0.0f,  30.0f };

inline constexpr Preset roulettePreset { 0.08f, 1.5f, 0.1f, 2.5f, 1.5f,   3.0f,  0.08f, 0.08f, 5.0f, 0.0f, -0.2f,
                                         -7.0f, 0.0f, 0.0f, 0.0f, -50.0f, 0.18f, 1.0f,  0.1f,  0.1f, 22.0f };

// The built-in preset of a look; Custom and numbers outside the table give
// the classic look, the one a custom look starts from.
constexpr Preset builtInPreset(FlowType type)
{
    switch (type) {
    case FlowType::Stripe:
        return stripePreset;
    case FlowType::OverlappedStripe:
        return overlappedStripePreset;
    case FlowType::Modern:
        return modernPreset;
    case FlowType::Roulette:
        return roulettePreset;
    case FlowType::Classic:
    case FlowType::Custom:
        break;
    }
    return classicPreset;
}
