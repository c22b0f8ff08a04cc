#pragma once

#include <QtGlobal>

#include <memory>

class QElapsedTimer;
class QWheelEvent;

// Wheel accumulator shared by the 3D flow and the viewer's page view: small
// deltas add up across events, and at most one step is taken per 16 ms, so
// a fast wheel or a touchpad does not race through the slides or pages.
class ScrollManagement
{
public:
    enum Movement {
        None,
        Forward,
        Backward,
    };

    ScrollManagement();
    virtual ~ScrollManagement();
    ScrollManagement(const ScrollManagement &) = delete;
    ScrollManagement &operator=(const ScrollManagement &) = delete;

    // Accepts the event. Turning the wheel towards the user (negative
    // deltas) is a step forward.
    Movement wheelMovement(QWheelEvent *event);

protected:
    // Time since the last step (or since construction); tests replace the
    // clock to place events exactly.
    virtual qint64 msSinceLastMovement() const;
    virtual void restartMovementClock();

private:
    std::unique_ptr<QElapsedTimer> wheelTimer;
    int wheelAccumulator = 0;
};
