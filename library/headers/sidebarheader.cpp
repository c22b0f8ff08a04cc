/*
 * Builds the application icon, the elided title and the action buttons of the side bar's strip and
 * places them by pixel arithmetic. The title flag and the strip's size feed one routine,
 * layoutChildren(), which runs again after either changes. Colours arrive through
 * applyHeaderColors(): the children get style sheets, while the strip's own fill is kept for
 * paintEvent().
 */
#include "headers/sidebarheader.h"

#include "headers/headerbuttons.h"
#include "headers/headercolors.h"
#include "headers/headermodel.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

const char *const titleText = QT_TRANSLATE_NOOP("SidebarHeader", "Tessary Library");

} // namespace

SidebarHeader::SidebarHeader(HeaderModel *model, QWidget *parent)
    : QWidget(parent)
    , m_iconLabel(new QLabel(this))
    , m_titleLabel(new QLabel(tr(titleText), this))
{
    QFont font = m_titleLabel->font();
    font.setWeight(QFont::Weight(600));
    m_titleLabel->setFont(font);
    // An action the model leaves null gets no button, and the others close up, since positions
    // come from the button count.
    for (QAction *action : { model->optionsAction(), model->serverAction(), model->helpAction() })
        if (action)
            m_buttons.append(createHeaderButton(action, this));
    layoutChildren();
}

void SidebarHeader::setTitleVisible(bool show)
{
    m_showTitle = show;
    m_iconLabel->setVisible(show);
    m_titleLabel->setVisible(show);
    layoutChildren();
}

void SidebarHeader::applyHeaderColors(const HeaderColors &colors, const QIcon &icon)
{
    m_backgroundColor = colors.sidebarBackground;
    m_iconLabel->setPixmap(icon.pixmap(QSize(20, 20), devicePixelRatioF(), QIcon::Normal, QIcon::Off));
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors.sidebarTitle.name()));
    const QString sheet = headerButtonStyleSheet(colors.sidebarButtonHover, colors.sidebarButtonPressed);
    for (QWidget *button : std::as_const(m_buttons))
        button->setStyleSheet(sheet);
    update();
}

void SidebarHeader::paintEvent(QPaintEvent *)
{
    // The colour is invalid until applyHeaderColors() has run; nothing is filled before that.
    if (!m_backgroundColor.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}

void SidebarHeader::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void SidebarHeader::layoutChildren()
{
    const int w = width();
    const int h = height();
    const int n = int(m_buttons.size());
    const int buttonY = (h - 28) / 2;
    if (!m_showTitle) {
        for (int k = 0; k < n; ++k)
            m_buttons.at(k)->move(8 + 30 * k, buttonY);
        return;
    }
    // Counted from the right edge: with w = 300 and three buttons they stand at 204, 234 and 264.
    for (int k = 0; k < n; ++k)
        m_buttons.at(k)->move(w - 36 - 30 * (n - 1 - k), buttonY);
    m_iconLabel->setGeometry(12, (h - 20) / 2, 20, 20);
    // In the same example the title gets 300 - 56 - 90 = 154 pixels and ends at 194, ten before
    // the first button. A strip too narrow gives 0, not a negative width.
    const int titleWidth = qMax(0, w - 56 - 30 * n);
    m_titleLabel->setGeometry(40, 0, titleWidth, h);
    // Elided from the full text each time, so a strip that widens again shows the whole title.
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(tr(titleText), Qt::ElideRight, titleWidth));
}
