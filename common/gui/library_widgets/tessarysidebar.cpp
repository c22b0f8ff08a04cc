#include "gui/library_widgets/tessarysidebar.h"

#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebarseparator.h"
#include "gui/widgets/dropshadowlabel.h"
#include "gui/widgets/tessarytitledtoolbar.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const QString splitterStatusKey = QStringLiteral("SIDEBAR_SPLITTER_STATUS");

QString librarySettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/TessaryLibrary.ini");
}

// The section titles are looked up in the "QObject" context, where the
// translation files carry them.
QString sectionTitle(const char *text, bool uppercase)
{
    const QString title = QCoreApplication::translate("QObject", text);
    return uppercase ? title.toUpper() : title;
}

} // namespace

TessarySideBar::TessarySideBar(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_settings = new QSettings(librarySettingsFilePath(), QSettings::IniFormat, this);
    m_settings->beginGroup(QStringLiteral("libraryConfig"));

    m_foldersView = new TessaryFoldersView;
    m_readingListsView = new TessaryReadingListsView;
    m_selectedLibrary = new TessaryLibraryListWidget;
    m_librariesTitle = new TessaryTitledToolBar(QString());
    m_foldersTitle = new TessaryTitledToolBar(QString());
    m_readingListsTitle = new TessaryTitledToolBar(QString());
    m_splitter = new QSplitter(Qt::Vertical, this);

    m_selectedLibrary->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_selectedLibrary->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_selectedLibrary->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(5);
    layout->addWidget(m_librariesTitle);
    layout->addSpacing(4);
    layout->addWidget(newSeparator());
    layout->addSpacing(3);
    layout->addWidget(m_selectedLibrary);
    layout->addSpacing(11);
    layout->addWidget(m_splitter);
    layout->setSpacing(0);

    auto *foldersPane = new QWidget;
    auto *foldersLayout = new QVBoxLayout(foldersPane);
    foldersLayout->setContentsMargins(0, 0, 0, 0);
    foldersLayout->setSpacing(0);
    foldersLayout->addWidget(newSeparator());
    foldersLayout->addSpacing(4);
    foldersLayout->addWidget(m_foldersTitle);
    foldersLayout->addSpacing(4);
    foldersLayout->addWidget(newSeparator());
    foldersLayout->addSpacing(4);
    foldersLayout->addWidget(m_foldersView);
    foldersLayout->addSpacing(6);
    m_splitter->addWidget(foldersPane);
    m_splitter->addWidget(m_readingListsView);

    // The reading lists' title lives in the handle (39 pixels tall by the
    // theme), so dragging the title resizes the two trees.
    auto *handleLayout = new QVBoxLayout(m_splitter->handle(1));
    handleLayout->setContentsMargins(0, 0, 0, 0);
    handleLayout->setSpacing(0);
    handleLayout->addWidget(newSeparator());
    handleLayout->addSpacing(4);
    handleLayout->addWidget(m_readingListsTitle);
    handleLayout->addSpacing(4);
    handleLayout->addWidget(newSeparator());
    handleLayout->addSpacing(4);
    handleLayout->addStretch();

    if (m_settings->contains(splitterStatusKey))
        m_splitter->restoreState(m_settings->value(splitterStatusKey).toByteArray());

    setAccessibleName(tr("Side bar"));
    initTheme(this);
}

TessarySideBarSeparator *TessarySideBar::newSeparator()
{
    auto *separator = new TessarySideBarSeparator;
    m_separators.append(separator);
    return separator;
}

QSize TessarySideBar::sizeHint() const
{
    return QSize(275, 200);
}

void TessarySideBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme.sidebar.backgroundColor);
}

void TessarySideBar::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    m_settings->setValue(splitterStatusKey, m_splitter->saveState());
}

void TessarySideBar::applyTheme(const Theme &current)
{
    const SidebarTheme &t = current.sidebar;
    m_splitter->setStyleSheet(t.splitterStyleSheet);
    m_librariesTitle->titleLabel()->setText(sectionTitle(QT_TRANSLATE_NOOP("QObject", "Libraries"), t.uppercaseLabels));
    m_foldersTitle->titleLabel()->setText(sectionTitle(QT_TRANSLATE_NOOP("QObject", "Folders"), t.uppercaseLabels));
    m_readingListsTitle->titleLabel()->setText(
            sectionTitle(QT_TRANSLATE_NOOP("QObject", "Reading Lists"), t.uppercaseLabels));
    for (TessarySideBarSeparator *separator : std::as_const(m_separators)) {
        separator->setColor(t.sectionSeparatorColor);
        separator->update();
    }
    update();
}
