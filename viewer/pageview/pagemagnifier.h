#pragma once

#include <QObject>

class MagnifyingGlass;
class QSettings;
class Viewer;

// The page view's magnifying glass and the state around it: whether it is
// shown, whether a page change hid it to bring it back with the next page,
// and whether its sample is pushed toward the view's edges. What it samples
// is the view's to say (Viewer::easedGlassCentre, Viewer::magnifierImage).
class PageMagnifier : public QObject
{
    Q_OBJECT

public:
    // Makes the glass, hidden, from the stored size, zoom and shape; the
    // glass's size and zoom changes are stored back.
    explicit PageMagnifier(Viewer *view);

    MagnifyingGlass *glass() const { return m_mglass; }
    bool isShown() const { return m_shown; }
    bool easesEdges() const { return m_edgeEasing; }

    // Centred on the pointer.
    void show();
    void hide();
    // For the loading and unavailable messages: hidden now, shown again
    // with the next page.
    void hideUntilNextPage();
    void showAgainAfterPage();
    void applyConfig(QSettings *settings);
    // Follows the pointer at a point of the view.
    void follow(int x, int y);

signals:
    void visibilityChanged(bool visible);

private:
    Viewer *m_view = nullptr;
    MagnifyingGlass *m_mglass = nullptr;
    bool m_shown = false;
    bool m_restoreAfterPage = false;
    bool m_edgeEasing = true;
};
