/*
 * Lays out the title, the busy indicator and a stretch once in the constructor; whatever is added
 * later is appended behind the stretch and so gathers at the right. A click on the indicator is
 * only passed on as cancelOperationRequested: stopping the work and hiding the indicator are left
 * to the receiver. Colours arrive through applyTheme, which also reaches the separators added so
 * far.
 */
#include "gui/widgets/tessarytitledtoolbar.h"

#include "gui/widgets/busyindicator.h"
#include "gui/widgets/dropshadowlabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

TessaryTitledToolBar::TessaryTitledToolBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_nameLabel(new DropShadowLabel(title, this))
    , m_busyIndicator(new BusyIndicator(this, 12))
{
    m_layout->setContentsMargins(0, 0, 6, 0);
    m_layout->setSpacing(0);
    setStyleSheet(QStringLiteral("QWidget {border:0px;}"));

    m_nameLabel->setStyleSheet(
            QStringLiteral("QLabel {padding:0 0 0 10px; margin:0px; font-size:11px; font-weight:bold;}"));

    m_busyIndicator->setIndicatorStyle(BusyIndicator::StyleArc);
    m_busyIndicator->hide();
    connect(m_busyIndicator, &BusyIndicator::clicked, this, &TessaryTitledToolBar::cancelOperationRequested);

    m_layout->addWidget(m_nameLabel);
    m_layout->addWidget(m_busyIndicator);
    m_layout->addStretch();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumHeight(25);

    // applyTheme dereferences the label and the indicator, so both have to exist before the theme
    // is set up.
    initTheme(this);
}

void TessaryTitledToolBar::addAction(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setCursor(QCursor(Qt::ArrowCursor));
    button->setDefaultAction(action);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    // Most of these actions show only an icon; a screen reader reads the
    // name, so the tooltip stands in for a missing text.
    const auto nameButton = [button, action] {
        const QString text = action->text().isEmpty() ? action->toolTip() : action->text();
        // The ampersand only marks the mnemonic and does not belong in a spoken name: "&Import"
        // becomes "Import".
        button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    };
    nameButton();
    // Follows later changes of the action's text or tooltip. The button is the connection's
    // context, so the lambda is not called once the button is destroyed.
    connect(action, &QAction::changed, button, nameButton);
    // The menu is looked at only now, so it has to be set on the action before the action is
    // added. A press then opens the menu at once instead of triggering the action.
    if (action->menu()) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    }
    m_layout->addWidget(button);
}

void TessaryTitledToolBar::addSpacing(int space)
{
    m_layout->addSpacing(space);
}

void TessaryTitledToolBar::addSepartor()
{
    auto *separator = new QWidget(this);
    separator->setFixedSize(1, 14);
    separator->setStyleSheet(separatorStyleSheet());
    // Remembered so that applyTheme can recolour it. With the spacing on both sides a separator
    // takes 6 + 1 + 6 = 13 px.
    m_separators.append(separator);

    m_layout->addSpacing(6);
    m_layout->addWidget(separator, 0, Qt::AlignVCenter);
    m_layout->addSpacing(6);
}

void TessaryTitledToolBar::showBusyIndicator()
{
    m_busyIndicator->show();
}

void TessaryTitledToolBar::hideBusyIndicator()
{
    // Shows are not counted: one call hides the indicator however often it was shown.
    m_busyIndicator->hide();
}

void TessaryTitledToolBar::setTitle(const QString &title)
{
    m_nameLabel->setText(title);
}

QString TessaryTitledToolBar::separatorStyleSheet() const
{
    return QStringLiteral("QWidget {background-color:%1;}").arg(theme.sidebar.separatorColor.name());
}

void TessaryTitledToolBar::applyTheme(const Theme &current)
{
    m_nameLabel->setColor(current.sidebar.titleTextColor);
    m_nameLabel->setDropShadowColor(current.sidebar.titleDropShadowColor);
    m_nameLabel->update();
    m_busyIndicator->setColor(current.sidebar.busyIndicatorColor);
    m_busyIndicator->update();
    for (QWidget *separator : std::as_const(m_separators))
        separator->setStyleSheet(
                QStringLiteral("QWidget {background-color:%1;}").arg(current.sidebar.separatorColor.name()));
}
