/*
 * Lays three tool buttons in a row, each driven by one of the caller's actions, over a rounded
 * plate that the widget paints itself. The actions hold the checked state, so choosing a mode
 * elsewhere shows here without further code. applyHeaderColors() gives the buttons a style sheet
 * and stores the plate's colour for the next paint.
 */
#include "headers/viewselector.h"

#include "headers/headerbuttons.h"
#include "headers/headercolors.h"

#include "gui/widgets/toolbuttonaccessible.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

ViewSelector::ViewSelector(QAction *gridViewAction, QAction *flowViewAction, QAction *infoViewAction, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(tr("View"));
    // A screen reader's "Toggle" on a mode button chooses the mode.
    installToolButtonAccessibility();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (QAction *action : { gridViewAction, flowViewAction, infoViewAction }) {
        auto *button = new QToolButton(this);
        button->setStyle(HeaderButtonStyle::instance());
        // The default action supplies icon, tooltip and checked state, and a click triggers it.
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(30, 24);
        // Taken once: a later change of the action's text does not reach this name.
        button->setAccessibleName(action->text());
        layout->addWidget(button);
        m_buttons.append(button);
    }
    // Fixed at the layout's hint, three 30 by 24 buttons plus margins of 2: 94 by 28.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ViewSelector::applyHeaderColors(const HeaderColors &colors)
{
    m_backgroundColor = colors.viewSelectorBackground;
    // Rules of equal weight are settled by the last one, so a checked button keeps its checked
    // fill while hovered or pressed. HexArgb keeps the colours' transparency.
    const QString sheet
            = QStringLiteral("QToolButton { border: none; border-radius: %1px; background: transparent; }"
                             "QToolButton:hover { background: %2; }"
                             "QToolButton:pressed { background: %3; }"
                             "QToolButton:checked { background: %4; }"
                             "QToolButton:focus { border: 1px solid %5; }")
                      .arg(QString::number(4), colors.viewSelectorHover.name(QColor::HexArgb),
                           colors.viewSelectorPressed.name(QColor::HexArgb),
                           colors.viewSelectorChecked.name(QColor::HexArgb), colors.contentIcon.name(QColor::HexArgb));
    for (QWidget *button : std::as_const(m_buttons))
        button->setStyleSheet(sheet);
    // The style sheets only reach the buttons; the plate needs its own repaint.
    update();
}

void ViewSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor);
    painter.drawRoundedRect(rect(), 6, 6);
}
