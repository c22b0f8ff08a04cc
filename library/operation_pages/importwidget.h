#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

#include <functional>

class OperationPageHead;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QToolButton;
class TessaryActivityIndicatorWidget;

// The progress page shown while a library is created, updated, upgraded,
// rescanned or repaired: the look of the operation, a pulsing line, a stop
// button and, for creation and update, a strip of the covers of the comics
// being added, scrolling left as they arrive.
//
// newComic is called for every comic a worker reports and costs a label
// update unless it really adds a cover: covers come at most every 500 ms
// (1100 ms once the strip fills the view) and never during a scroll.
class ImportWidget
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit ImportWidget(QWidget *parent = nullptr);

    // Milliseconds of a monotonic clock; the tests drive their own.
    using Clock = std::function<qint64()>;
    // Replaces the clock of the cover timer, and restarts the timer on it.
    void setClock(Clock clock);

    QLabel *titleLabel() const;
    QLabel *descriptionLabel() const;
    QLabel *modeIconLabel() const;
    QPushButton *stopButton() const { return m_stopButton; }
    QLabel *coversLabel() const { return m_coversLabel; }
    QWidget *coversContainer() const { return m_coversContainer; }
    QToolButton *coversToggle() const { return m_coversToggle; }
    QGraphicsView *coversView() const { return m_coversView; }
    QGraphicsScene *coversScene() const { return m_coversScene; }
    QLabel *currentComicLabel() const { return m_currentComicLabel; }
    QPropertyAnimation *scrollAnimation() const { return m_scrollAnimation; }
    TessaryActivityIndicatorWidget *activityIndicator() const { return m_activityIndicator; }
    int stripWidth() const { return m_stripWidth; }

signals:
    void stop();

public slots:
    void newComic(const QString &path, const QString &coverPath);
    void clear();
    void setImportLook();
    void setUpdateLook();
    void setUpgradeLook();
    void setXMLScanLook();
    void setRepairLook();
    void showCovers(bool hide);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    enum class ModeIcon { Importing, Updating };
    void setLook(ModeIcon icon, const QString &title, const QString &description, bool stopShown, bool coversShown);
    qint64 coverTimerElapsed() const { return m_clock() - m_coverTimerStart; }

    OperationPageHead *m_head;
    TessaryActivityIndicatorWidget *m_activityIndicator;
    QPushButton *m_stopButton;
    QLabel *m_coversLabel;
    QWidget *m_coversContainer;
    QLabel *m_topDecoration;
    QLabel *m_bottomDecoration;
    QGraphicsView *m_coversView;
    QGraphicsScene *m_coversScene;
    QPropertyAnimation *m_scrollAnimation;
    QLabel *m_currentComicLabel;
    QToolButton *m_coversToggle;
    int m_stripWidth = 0;
    Clock m_clock;
    qint64 m_coverTimerStart = 0;
};
