/*
 * Shows the progress of a long library operation. The constructor builds the child widgets once,
 * and the set...Look slots then go through setLook to change just the icon, the texts and which
 * parts are visible. newComic puts the path of a reported comic on the label and now and then
 * appends its cover to a scene that an animation scrolls left. The strip's width, the cover timer
 * and the animation's state decide together whether a cover is taken; clear starts an empty strip.
 * The page does not touch the library: a click on the stop button just leaves it as the stop
 * signal.
 */
#include "importwidget.h"

#include "operationpagebuttons.h"
#include "operationpagehead.h"
#include "tessaryactivityindicatorwidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Copies of the returned function share one timer, which the captured pointer keeps alive. It
// counts from about 0, which fits the initial m_coverTimerStart of 0.
ImportWidget::Clock monotonicClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace

ImportWidget::ImportWidget(QWidget *parent)
    : QWidget(parent)
    , m_head(new OperationPageHead(this))
    , m_activityIndicator(new TessaryActivityIndicatorWidget)
    , m_stopButton(new QPushButton(tr("stop"), this))
    , m_coversLabel(new QLabel(tr("Some of the comics being added..."), this))
    , m_coversContainer(new QWidget(this))
    , m_topDecoration(new QLabel(m_coversContainer))
    , m_bottomDecoration(new QLabel(m_coversContainer))
    , m_coversView(new QGraphicsView(m_coversContainer))
    , m_coversScene(new QGraphicsScene(this))
    , m_scrollAnimation(new QPropertyAnimation(m_coversView->horizontalScrollBar(), "value", this))
    , m_currentComicLabel(new QLabel(QStringLiteral("..."), this))
    , m_coversToggle(new QToolButton(this))
    , m_clock(monotonicClock())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);

    m_stopButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_stopButton->setAccessibleName(tr("Stop"));
    connect(m_stopButton, &QPushButton::clicked, this, &ImportWidget::stop);

    // The view takes a fixed 300 of these pixels, so 16 are left for the two decorations above and
    // below it.
    m_coversContainer->setMaximumHeight(316);
    m_coversContainer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    m_topDecoration->setScaledContents(true);
    m_bottomDecoration->setScaledContents(true);
    m_coversView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bars does not disable them: the animation still scrolls the view through the
    // horizontal bar's value.
    m_coversView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scene narrower than the view would be centred by default; this makes the strip grow from
    // the left edge.
    m_coversView->setAlignment(Qt::AlignLeft);
    m_coversView->setFixedHeight(300);
    m_coversView->setInteractive(false);
    m_coversView->setScene(m_coversScene);
    m_coversView->setAccessibleName(tr("Covers of the comics being added"));
    auto *coversLayout = new QVBoxLayout(m_coversContainer);
    coversLayout->setContentsMargins(0, 0, 0, 0);
    coversLayout->setSpacing(0);
    coversLayout->addWidget(m_topDecoration);
    coversLayout->addWidget(m_coversView, 1);
    coversLayout->addWidget(m_bottomDecoration);

    m_coversToggle->setFixedSize(25, 18);
    m_coversToggle->setCheckable(true);
    m_coversToggle->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"
                                                 "QToolButton:pressed { border: none; padding: 0px; }"
                                                 "QToolButton:checked { border: none; padding: 0px; }"));
    m_coversToggle->setAccessibleName(tr("Hide covers"));
    m_coversToggle->setToolTip(tr("Hide covers"));
    // The toggle is in no layout. resizeEvent places it, and its checked state means that the
    // covers are hidden.
    connect(m_coversToggle, &QToolButton::toggled, this, &ImportWidget::showCovers);

    auto *stopRow = new QHBoxLayout;
    stopRow->addSpacing(250);
    stopRow->addWidget(m_stopButton);
    stopRow->addSpacing(250);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter);
    const QMargins margins = layout->contentsMargins();
    // Without side margins the cover strip reaches both edges of the page.
    layout->setContentsMargins(0, margins.top(), 0, margins.bottom());
    layout->addSpacing(50);
    layout->addWidget(m_head, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(m_activityIndicator, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addLayout(stopRow);
    layout->addSpacing(10);
    layout->addStretch();
    layout->addWidget(m_coversLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_coversContainer);
    layout->addWidget(m_currentComicLabel, 0, Qt::AlignHCenter);

    // applyTheme works on the children, so they must all exist before the theme is set up.
    initTheme(this);
}

// Defined here because the header only forward-declares OperationPageHead; the same goes for the
// next two getters.
QLabel *ImportWidget::titleLabel() const
{
    return m_head->title();
}

QLabel *ImportWidget::descriptionLabel() const
{
    return m_head->description();
}

QLabel *ImportWidget::modeIconLabel() const
{
    return m_head->icon();
}

void ImportWidget::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // A start time read from the previous clock means nothing on the new one, so the timer has to
    // restart with it.
    m_coverTimerStart = m_clock();
}

// Takes a cover or drops it for good: nothing is queued, so a cover that comes too early is not
// shown later. The tests run before the picture is loaded, which keeps a dropped cover cheap.
void ImportWidget::newComic(const QString &path, const QString &coverPath)
{
    if (!isVisible())
        return;
    m_currentComicLabel->setText(path);

    const qint64 elapsed = coverTimerElapsed();
    // With a view 800 wide and covers 200 wide, the strip measures 630 after three covers and 840
    // after four. A comic arriving after 700 ms is therefore taken as the fourth cover but dropped
    // as the fifth, which must wait for 1100 ms.
    if (elapsed < 1100 && (m_stripWidth >= m_coversView->width() || elapsed < 500))
        return;
    if (m_scrollAnimation->state() == QAbstractAnimation::Running)
        return;

    // Restarted only when a cover is taken. If dropped comics restarted it too, a quick stream of
    // reports could hold back covers without end.
    m_coverTimerStart = m_clock();
    QPixmap cover(coverPath);
    // A cover that can't be loaded stays a null pixmap of width 0. It still adds an empty item and
    // moves the strip on by the gap of 10.
    if (!cover.isNull())
        cover = cover.scaledToHeight(300, Qt::SmoothTransformation);
    auto *item = new QGraphicsPixmapItem(cover);
    item->setPos(m_stripWidth, 0);
    m_coversScene->addItem(item);
    // Positions are absolute in the scene, so this keeps growing and is not reduced when old
    // covers are removed below.
    m_stripWidth += cover.width() + 10;

    // Covers that scrolled out of sight to the left are done with.
    QScrollBar *scrollBar = m_coversView->horizontalScrollBar();
    const int scrolled = scrollBar->value();
    const QList<QGraphicsItem *> items = m_coversScene->items();
    for (QGraphicsItem *shown : items) {
        auto *picture = static_cast<QGraphicsPixmapItem *>(shown);
        // A cover at 0 with width 200 goes once the view has scrolled past 200, for example to
        // 210. The scene rectangle, which is never set explicitly, does not shrink with the
        // removal, so the remaining covers keep their place.
        if (picture->x() + picture->pixmap().width() < scrolled) {
            // removeItem hands the item back to the caller, hence the delete.
            m_coversScene->removeItem(picture);
            delete picture;
        }
    }

    const int step = cover.width() + 10;
    // Time grows with distance to keep the pace even: a cover 200 wide gives a step of 210 and 525
    // ms.
    m_scrollAnimation->setDuration(int(float(step) * 2.5f));
    m_scrollAnimation->setStartValue(scrolled);
    // The scroll bar clamps the value to its range. While the strip still fits the view nothing
    // moves, yet the animation runs its full time and holds off further covers.
    m_scrollAnimation->setEndValue(scrolled + step);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutQuad);
    m_scrollAnimation->start();
}

// Replaces the scene instead of just emptying it, because a scene's automatic rectangle keeps the
// largest extent it ever had and would leave the old scroll range behind. The view gets the new
// scene before the old one is deleted, and it keeps its scroll bar, so the animation's target
// stays valid.
void ImportWidget::clear()
{
    m_stripWidth = 0;
    QGraphicsScene *old = m_coversScene;
    m_coversScene = new QGraphicsScene(this);
    m_coversView->setScene(m_coversScene);
    old->clear();
    delete old;
    m_currentComicLabel->setText(QStringLiteral("..."));
}

// Leaves the strip and the path label as they are; clear is what resets them.
void ImportWidget::setLook(ModeIcon icon, const QString &title, const QString &description, bool stopShown,
                           bool coversShown)
{
    m_head->icon()->setPixmap(icon == ModeIcon::Importing ? theme.importWidget.importingImage
                                                          : theme.importWidget.updatingImage);
    m_head->title()->setText(title);
    m_head->description()->setText(description);
    m_stopButton->setVisible(stopShown);
    m_coversLabel->setVisible(coversShown);
    m_coversContainer->setVisible(coversShown);
    m_coversToggle->setVisible(coversShown);
}

void ImportWidget::setImportLook()
{
    setLook(ModeIcon::Importing, tr("Importing comics"),
            tr("<p>TessaryLibrary is now creating a new library.</p><p>Creating a library could take several minutes. "
               "You can stop the process and update the library later to complete the task.</p>"),
            true, true);
}

void ImportWidget::setUpdateLook()
{
    setLook(ModeIcon::Updating, tr("Updating the library"),
            tr("<p>The current library is being updated. For faster updates, please update your libraries "
               "frequently.</p><p>You can stop the process and continue updating this library later.</p>"),
            true, true);
}

// The one look without a stop button, so the user can't ask for a stop from the page.
void ImportWidget::setUpgradeLook()
{
    setLook(ModeIcon::Updating, tr("Upgrading the library"),
            tr("<p>The current library is being upgraded, please wait.</p>"), false, false);
}

void ImportWidget::setXMLScanLook()
{
    setLook(ModeIcon::Updating, tr("Scanning the library"),
            tr("<p>The current library is being scanned for legacy XML metadata information.</p><p>This is only "
               "needed once, and only if the library was created with TessaryLibrary 9.8.2 or earlier.</p>"),
            true, false);
}

void ImportWidget::setRepairLook()
{
    // The title is looked up in the translation context of the window's actions; tr would search
    // under ImportWidget.
    setLook(ModeIcon::Updating, QCoreApplication::translate("LibraryWindowActions", "Repair covers and comic info"),
            tr("<p>The current library is being checked for missing covers and incomplete comic information.</p>"
               "<p>This can take several minutes. You can stop the process and run it again later.</p>"),
            true, false);
}

// Takes the toggle's checked state, so true hides. newComic tests the visibility of the page, not
// of the strip, so covers are still added while hidden.
void ImportWidget::showCovers(bool hide)
{
    m_coversLabel->setVisible(!hide);
    m_coversContainer->setVisible(!hide);
}

void ImportWidget::resizeEvent(QResizeEvent *event)
{
    const int halfLabel = m_currentComicLabel->height() / 2;
    // Keeps the toggle in the bottom right corner. On a page of 800 by 600 with a label 20 high,
    // the 25 by 18 button goes to 765, 572.
    m_coversToggle->move(event->size().width() - halfLabel - m_coversToggle->width(),
                         event->size().height() - halfLabel - m_coversToggle->height());
    QWidget::resizeEvent(event);
}

void ImportWidget::applyTheme(const Theme &current)
{
    const ImportWidgetTheme &page = current.importWidget;
    m_coversToggle->setIcon(page.coversToggleIcon);
    // Relies on the constructor having fixed the button's size before the theme is set up.
    m_coversToggle->setIconSize(m_coversToggle->size());

    QPalette pagePalette = palette();
    pagePalette.setColor(QPalette::Window, page.backgroundColor);
    setPalette(pagePalette);
    applyPageButtonColors(m_stopButton, page.backgroundColor, page.descriptionTextColor);

    m_coversView->setStyleSheet(QStringLiteral("QGraphicsView {background-color: %1; border:none;}")
                                        .arg(page.coversViewBackgroundColor.name()));
    m_topDecoration->setPixmap(page.topCoversDecoration);
    // The label scales its picture, so fixing the height to the picture's own leaves only the
    // width to stretch.
    m_topDecoration->setFixedHeight(page.topCoversDecoration.height());
    m_bottomDecoration->setPixmap(page.bottomCoversDecoration);
    m_bottomDecoration->setFixedHeight(page.bottomCoversDecoration.height());
    // The line picture comes from the welcome page's theme, so both pages show the same line.
    m_activityIndicator->setPictures(current.noLibrariesWidget.lineImage, page.glowLine);

    m_head->title()->setStyleSheet(page.titleStyleSheet);
    QPalette description = m_head->description()->palette();
    description.setColor(QPalette::WindowText, page.descriptionTextColor);
    m_head->description()->setPalette(description);
    QPalette comic = m_currentComicLabel->palette();
    comic.setColor(QPalette::WindowText, page.currentComicTextColor);
    m_currentComicLabel->setPalette(comic);
    QPalette covers = m_coversLabel->palette();
    covers.setColor(QPalette::WindowText, page.coversLabelColor);
    m_coversLabel->setPalette(covers);
}
