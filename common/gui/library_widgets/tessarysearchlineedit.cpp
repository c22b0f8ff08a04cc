#include "gui/library_widgets/tessarysearchlineedit.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int maximumFieldWidth = 255;
constexpr int fieldHeight = 26;
constexpr int filtersButtonSize = 18;

// A downward chevron in 10 x 6 logical pixels.
QPixmap filtersChevron(const QColor &color, qreal ratio)
{
    QPixmap pixmap(int(std::ceil(10 * ratio)), int(std::ceil(6 * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = { { 1, 1 }, { 5, 5 }, { 9, 1 } };
    painter.drawPolyline(points, 3);
    return pixmap;
}

} // namespace

TessarySearchLineEdit::TessarySearchLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_clearButton = new QToolButton(this);
    m_filtersButton = new QToolButton(this);
    m_searchLabel = new QLabel(this);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_filtersButton->setObjectName(QStringLiteral("filtersButton"));
    m_searchLabel->setObjectName(QStringLiteral("searchLabel"));

    m_clearButton->setIconSize(QSize(12, 12));
    m_clearButton->setCursor(Qt::ArrowCursor);
    m_clearButton->setAccessibleName(tr("Clear search"));
    m_clearButton->hide();
    connect(m_clearButton, &QToolButton::clicked, this, &QLineEdit::clear);

    m_filtersButton->setAutoRaise(true);
    m_filtersButton->setFixedSize(filtersButtonSize, filtersButtonSize);
    m_filtersButton->setIconSize(QSize(10, 6));
    m_filtersButton->setCursor(Qt::ArrowCursor);
    m_filtersButton->setPopupMode(QToolButton::InstantPopup);
    m_filtersButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_filtersButton->setToolTip(tr("Search filters"));
    m_filtersButton->setAccessibleName(tr("Search filters"));
    m_filtersButton->hide();

    connect(this, &QLineEdit::textChanged, this, &TessarySearchLineEdit::updateCloseButton);
    connect(this, &QLineEdit::textChanged, this, &TessarySearchLineEdit::processText);

    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    m_leftPadding = frameWidth + 26;
    m_baseRightPadding = frameWidth + 22;
    m_rightPadding = m_baseRightPadding;

    const QSize minimum = minimumSizeHint();
    const QSize clearHint = m_clearButton->sizeHint();
    setMinimumSize(qMax(minimum.width(), clearHint.width() + frameWidth * 2 + 2),
                   qMax(minimum.height(), clearHint.height() + frameWidth * 2 + 2));
    setMaximumWidth(maximumFieldWidth);
    setFixedHeight(fieldHeight);
    setPlaceholderText(tr("type to search"));
    setAccessibleName(tr("Search"));

    initTheme(this);
}

void TessarySearchLineEdit::setFiltersMenu(QMenu *menu)
{
    m_filtersButton->setMenu(menu);
    m_filtersButton->setVisible(menu != nullptr);
    m_rightPadding = m_baseRightPadding + (menu ? m_filtersButton->width() + 2 : 0);
    applyTheme(theme);
    placeButtons();
}

void TessarySearchLineEdit::resizeEvent(QResizeEvent *)
{
    placeButtons();
    const QSize labelHint = m_searchLabel->sizeHint();
    m_searchLabel->move(8, (height() - 1 - labelHint.height() + 2) / 2);
}

void TessarySearchLineEdit::placeButtons()
{
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int x = rect().right() - style()->pixelMetric(QStyle::PM_LayoutRightMargin) - frameWidth - 6;
    m_filtersButton->move(x - m_filtersButton->width(), (height() - m_filtersButton->height()) / 2);
    const QSize clearHint = m_clearButton->sizeHint();
    const int clearRight = m_filtersButton->menu() ? x - m_filtersButton->width() - 2 : x;
    m_clearButton->move(clearRight - clearHint.width(), (height() - 1 - clearHint.height() + 2) / 2);
}

void TessarySearchLineEdit::applyTheme(const Theme &current)
{
    const SearchLineEditTheme &t = current.searchLineEdit;
    // The sheet keeps its two lowest placeholders for the paddings: each arg()
    // fills the lowest one left, whatever its number.
    setStyleSheet(t.lineEditStyleSheet.isEmpty() ? QString()
                                                 : t.lineEditStyleSheet.arg(m_leftPadding).arg(m_rightPadding));
    m_searchLabel->setStyleSheet(t.labelStyleSheet);
    m_clearButton->setStyleSheet(t.toolButtonStyleSheet);
    m_filtersButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"
                                                  "QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_searchLabel->setPixmap(t.searchImage);
    m_clearButton->setIcon(QIcon(t.clearImage));
    m_filtersButton->setIcon(QIcon(filtersChevron(t.iconColor, devicePixelRatioF())));
}

void TessarySearchLineEdit::updateCloseButton(const QString &text)
{
    m_clearButton->setVisible(!text.isEmpty());
}

void TessarySearchLineEdit::processText(const QString &text)
{
    emit filterChanged(text);
}
