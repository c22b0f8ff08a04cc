/*
 * Calls the apply function either straight from preview or, while the single-shot pause runs,
 * later from pauseOver, which begins another pause through applyNow.
 */
#include "gui/themes/themepreviewthrottle.h"

#include <algorithm>
#include <utility>

ThemePreviewThrottle::ThemePreviewThrottle(ApplyFunction apply, QObject *parent)
    : QObject(parent)
    , m_apply(std::move(apply))
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &ThemePreviewThrottle::pauseOver);
}

void ThemePreviewThrottle::preview(const QJsonObject &json)
{
    if (m_pause.isActive()) {
        m_pending = json;
        m_hasPending = true;
        return;
    }
    applyNow(json);
}

void ThemePreviewThrottle::flush()
{
    m_pause.stop();
    if (!m_hasPending)
        return;
    // Cleared before the call, so a preview made from inside the apply function is not wiped
    // afterwards.
    m_hasPending = false;
    const QJsonObject json = std::exchange(m_pending, QJsonObject());
    if (m_apply)
        m_apply(json);
}

void ThemePreviewThrottle::applyNow(const QJsonObject &json)
{
    QElapsedTimer took;
    took.start();
    if (m_apply)
        m_apply(json);
    // An apply of 12 ms gives a pause of 30 ms, one of 80 ms a pause of 80 ms.
    m_pause.start(std::max<int>(minimumPauseMs, int(took.elapsed())));
}

void ThemePreviewThrottle::pauseOver()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    applyNow(std::exchange(m_pending, QJsonObject()));
}
