/*
 * Builds the header's child widgets, ties them to the header model and places them by hand. Model
 * signals update the title, the search field's text, state and menu, and the focus; edits of the
 * field go back through searchEdited. layoutChildren is the one place that sets positions, and it
 * runs again after a change of size, title or reserved width. It works from the right edge
 * inwards, then fits the search field, and gives the title what is left.
 */
#include "headers/contentheader.h"

#include "headers/headerbuttons.h"
#include "headers/headercolors.h"
#include "headers/headermodel.h"
#include "headers/viewselector.h"

#include "gui/library_widgets/tessarysearchlineedit.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// Must match the fixed size set in createHeaderButton, since the layout only moves the buttons.
constexpr int buttonSize = 28;
constexpr int searchMinimumWidth = 160;
constexpr int searchMaximumWidth = 300;
// Right of the back and forward buttons: where the title starts and the
// search field may begin at the earliest.
constexpr int searchLeftFloor = 98;
// The forward button ends at 42 + 28 = 70, so the title starts 12 pixels after it. The search
// floor of 98 is 16 further on, which is the gap kept between title and field.
constexpr int titleLeft = 82;

} // namespace

ContentHeader::ContentHeader(HeaderModel *model, QWidget *parent)
    : QWidget(parent)
{
    m_backButton = createHeaderButton(model->backAction(), this);
    m_forwardButton = createHeaderButton(model->forwardAction(), this);
    // The history actions show only their arrows; a screen reader still
    // needs a name for them.
    if (m_backButton->accessibleName().isEmpty())
        m_backButton->setAccessibleName(tr("Back"));
    if (m_forwardButton->accessibleName().isEmpty())
        m_forwardButton->setAccessibleName(tr("Forward"));
    if (model->fullScreenAction())
        m_fullScreenButton = createHeaderButton(model->fullScreenAction(), this);

    m_titleLabel = new QLabel(this);
    QFont font = m_titleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setBold(true);
    m_titleLabel->setFont(font);

    m_searchField = new TessarySearchLineEdit(this);
    m_searchField->setMaximumWidth(searchMaximumWidth);
    m_searchField->setEnabled(model->isSearchEnabled());
    m_searchField->setSearchMenu(model->searchMenu());

    m_viewSelector = new ViewSelector(model->gridViewAction(), model->flowViewAction(), model->infoViewAction(), this);

    connect(model, &HeaderModel::folderNameChanged, this, [this](const QString &name) {
        // The full name is kept apart from the label, whose text may be shortened.
        m_title = name;
        layoutChildren();
    });
    connect(m_searchField, &TessarySearchLineEdit::filterChanged, this, [this, model](const QString &text) {
        // Text set by the model must not come back as a user's edit: it would start a search even
        // when setSearchText was called without notify.
        if (!m_updatingSearchText)
            model->searchEdited(text);
    });
    connect(model, &HeaderModel::searchTextSet, this, [this](const QString &text) {
        m_updatingSearchText = true;
        m_searchField->setText(text);
        m_updatingSearchText = false;
    });
    connect(model, &HeaderModel::searchEnabledChanged, m_searchField, &QWidget::setEnabled);
    connect(model, &HeaderModel::searchMenuChanged, m_searchField, &TessarySearchLineEdit::setSearchMenu);
    connect(model, &HeaderModel::searchFocusRequested, m_searchField,
            [this] { m_searchField->setFocus(Qt::ShortcutFocusReason); });

    // Needs the label, the field and the selector, so it comes after they are made.
    layoutChildren();
}

void ContentHeader::setReservedRightWidth(int width)
{
    m_reservedRightWidth = width;
    layoutChildren();
}

QList<QWidget *> ContentHeader::interactiveWidgets() const
{
    QList<QWidget *> widgets { m_backButton, m_forwardButton, m_searchField, m_viewSelector };
    // LibraryHeader's hitTest calls into the listed widgets, so a missing button must not be added
    // as null. The title label is left out and counts as background.
    if (m_fullScreenButton)
        widgets.append(m_fullScreenButton);
    return widgets;
}

void ContentHeader::applyHeaderColors(const HeaderColors &colors)
{
    m_backgroundColor = colors.contentBackground;
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.contentTitle.name()));
    const QString sheet = headerButtonStyleSheet(colors.contentButtonHover, colors.contentButtonPressed);
    m_backButton->setStyleSheet(sheet);
    m_forwardButton->setStyleSheet(sheet);
    if (m_fullScreenButton)
        m_fullScreenButton->setStyleSheet(sheet);
    m_viewSelector->applyHeaderColors(colors);
    // The background is painted in paintEvent and not by a style sheet, so a new colour needs a
    // repaint.
    update();
}

void ContentHeader::paintEvent(QPaintEvent *)
{
    // No colour has been applied yet.
    if (!m_backgroundColor.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}

void ContentHeader::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void ContentHeader::layoutChildren()
{
    const int w = width();
    const int h = height();
    const int buttonY = (h - buttonSize) / 2;

    int x = w - 12 - m_reservedRightWidth;
    if (m_fullScreenButton) {
        m_fullScreenButton->move(x - buttonSize, buttonY);
        // The button's 28 pixels and a gap of 8.
        x -= 36;
    }
    const QSize selector = m_viewSelector->sizeHint();
    x -= selector.width();
    m_viewSelector->setGeometry(x, (h - selector.height()) / 2, selector.width(), selector.height());
    const int freeRight = x;

    m_backButton->move(10, buttonY);
    m_forwardButton->move(42, buttonY);

    // Centred between the header's middle and the middle of the free
    // stretch, but never nearer than 16 pixels to the view selector.
    const int searchWidth
            = qMax(qMin(qMax(freeRight - searchLeftFloor, 0) / 3, searchMaximumWidth), searchMinimumWidth);
    // In the same example the two middles are 500 and 459, their mean is 479, and the field starts
    // at 479 - 125 = 354.
    const int centred = ((w / 2) + (freeRight + 66) / 2) / 2 - searchWidth / 2;
    const int searchLeft = qMax(qMin(centred, freeRight - 16 - searchWidth), searchLeftFloor);
    const int fieldHeight = m_searchField->height();
    m_searchField->setGeometry(searchLeft, (h - fieldHeight) / 2, searchWidth, fieldHeight);

    const QFontMetrics metrics = m_titleLabel->fontMetrics();
    // The title takes its own width plus 2 pixels, or less if the field is near: with the field at
    // 354 it gets at most 256 and ends at 338.
    const int titleWidth = qMax(qMin(metrics.horizontalAdvance(m_title) + 2, searchLeft - searchLeftFloor), 0);
    // Shortened from m_title and not from the label's text, so the full name returns when the
    // header grows.
    m_titleLabel->setText(metrics.elidedText(m_title, Qt::ElideRight, titleWidth));
    m_titleLabel->setGeometry(titleLeft, 0, titleWidth, h);
}
