#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>

// Paces the theme editor's live preview. A colour dialog reports every move
// of the mouse and a held key repeats faster than a theme is built and the
// program restyled, so previews would queue up and the dialog lag behind the
// hand. The first preview of a quiet moment is applied at once; those that
// come while the last one is still fresh wait, and only the newest of them is
// applied when the pause is over, so the last value is never lost. The pause
// is as long as the last preview took (at least minimumPauseMs), so the
// program spends at most about half its time restyling during a drag.
// Main thread only.
class ThemePreviewThrottle : public QObject
{
    Q_OBJECT

public:
    using ApplyFunction = std::function<void(const QJsonObject &)>;

    static constexpr int minimumPauseMs = 30;

    explicit ThemePreviewThrottle(ApplyFunction apply, QObject *parent = nullptr);

    // Applies the preview now, or keeps it as the one to apply after the pause.
    void preview(const QJsonObject &json);
    // Applies a waiting preview now, before something else changes the theme.
    void flush();

    bool hasPending() const { return m_hasPending; }

private:
    void applyNow(const QJsonObject &json);
    void pauseOver();

    ApplyFunction m_apply;
    QTimer m_pause;
    QJsonObject m_pending;
    bool m_hasPending = false;
};
