/*
 * A fixed-height row built from an icon, a name and an options button that is visible only while
 * the row is selected. Selection is a plain flag: select() and deselect() change it, then restyle
 * the row and swap its icon from the current theme. The row does not handle clicks on itself or
 * know its neighbours; the list that holds it keeps a single row selected and listens to
 * showOptions().
 */
#include "gui/library_widgets/tessarylibraryitemwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TessaryLibraryItemWidget::TessaryLibraryItemWidget(const QString &name, const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_path(path)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(0);

    m_iconLabel = new QLabel(this);
    m_nameLabel = new QLabel(name, this);
    m_optionsButton = new QToolButton(this);
    m_optionsButton->setFixedSize(20, 20);
    m_optionsButton->setStyleSheet(QStringLiteral("QToolButton {border:none;}"));
    m_optionsButton->setAccessibleName(tr("Library options"));
    m_optionsButton->hide();
    // The icon sits in a label laid over the button. A plain QLabel ignores mouse presses, so
    // clicks pass on to the button beneath.
    m_optionsIconLabel = new QLabel(m_optionsButton);
    m_optionsIconLabel->setFixedSize(20, 20);
    m_optionsIconLabel->setAlignment(Qt::AlignCenter);
    connect(m_optionsButton, &QToolButton::clicked, this, &TessaryLibraryItemWidget::showOptions);

    layout->addWidget(m_iconLabel, 0);
    layout->addWidget(m_nameLabel, 1, Qt::AlignLeft);
    layout->addWidget(m_optionsButton, 0, Qt::AlignVCenter);

    m_iconLabel->setStyleSheet(QStringLiteral("QLabel {padding:0 0 0 22px; margin:0px}"));
    m_nameLabel->setStyleSheet(QStringLiteral("QLabel {padding:0 0 0 4px; margin:0px;}"));

    setFixedHeight(20);
    setAttribute(Qt::WA_StyledBackground, true);
    setAccessibleName(name);

    // Comes last because applyTheme() writes to the labels, which have to exist by then.
    initTheme(this);
}

void TessaryLibraryItemWidget::select()
{
    // The flag changes first: applyStyle() and showIcon() both read it to choose colours and icon.
    m_selected = true;
    applyStyle();
    m_optionsButton->show();
    showIcon();
}

void TessaryLibraryItemWidget::deselect()
{
    m_selected = false;
    applyStyle();
    showIcon();
    m_optionsButton->hide();
}

// Updates only the row itself. The list is sorted by name, so a rename should go through
// TessaryLibraryListWidget::renameCurrentLibrary(), which also moves the row.
void TessaryLibraryItemWidget::setName(const QString &name)
{
    m_name = name;
    m_nameLabel->setText(name);
    setAccessibleName(name);
}

// Redoes everything that depends on the theme and keeps the selection, since both helpers look at
// m_selected.
void TessaryLibraryItemWidget::applyTheme(const Theme &current)
{
    showIcon();
    QPixmap options = current.libraryItem.libraryOptionsIcon.pixmap(QSize(8, 8));
    options.setDevicePixelRatio(devicePixelRatioF());
    m_optionsIconLabel->setPixmap(options);
    applyStyle();
}

void TessaryLibraryItemWidget::applyStyle()
{
    // Qt 6.4 keeps painting the first sheet's background when a widget gets a
    // second sheet before it was ever polished (an item selected before the
    // list is shown): polished first, the new sheet takes.
    ensurePolished();
    const LibraryItemTheme &t = theme.libraryItem;
    // QColor::name() yields "#rrggbb" without alpha, so theme colours are applied as opaque ones.
    if (m_selected)
        setStyleSheet(QStringLiteral("color: %1; background-color: %2; font-weight:bold;")
                              .arg(t.selectedTextColor.name(), t.selectedBackgroundColor.name()));
    else
        setStyleSheet(QStringLiteral("background-color:transparent; color: %1;").arg(t.textColor.name()));
}

void TessaryLibraryItemWidget::showIcon()
{
    const QIcon &icon = m_selected ? theme.libraryItem.libraryIconSelected : theme.sidebarIcons.libraryIcon;
    m_iconLabel->setPixmap(icon.pixmap(QSize(16, 16)));
}
