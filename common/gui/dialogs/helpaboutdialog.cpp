/*
 * Builds a tabbed window of two HTML pages read from files and a plain-text system report. The
 * page texts are kept as they were loaded, and their fixed colours are replaced on a copy at each
 * refresh, so a later theme can recolour them again. Loading a page and applying a theme both end
 * in that refresh and may come in either order, while the report is gathered anew.
 */
#include "gui/dialogs/helpaboutdialog.h"

#include "comic/compressedarchive.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/sharedguiresources.h"
#include "util/systeminfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString programVersion = QStringLiteral(TESSARY_VERSION);
const QString buildNumber = QStringLiteral(TESSARY_BUILD_NUMBER);
// The colours the pages are written in.
const QString pageHeadingColor = QStringLiteral("#302f2d");
const QString pageLinkColor = QStringLiteral("#C19441");

QString readText(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty string, which refreshPages() takes as no page and leaves
    // the browser as it is.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Takes 83 percent of the full height of the screen that holds the parent's window, else of the
// first screen, else of an assumed 600 pixels. A screen 1080 high gives 896, as the cast drops the
// fraction.
int dialogHeight(const QWidget *parent)
{
    const QScreen *screen = nullptr;
    if (parent && parent->window())
        screen = parent->window()->screen();
    if (!screen) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (!screens.isEmpty())
            screen = screens.first();
    }
    const int screenHeight = screen ? screen->geometry().height() : 600;
    return static_cast<int>(screenHeight * 0.83);
}

} // namespace

HelpAboutDialog::HelpAboutDialog(QWidget *parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget)
    , m_aboutBrowser(new QTextBrowser)
    , m_helpBrowser(new QTextBrowser)
    , m_systemInfoBrowser(new QTextBrowser)
    , m_changelogButton(new QPushButton(tr("Changelog")))
{
    initSharedGuiResources();
    auto *layout = new QVBoxLayout(this);
    m_aboutBrowser->setOpenExternalLinks(true);
    m_helpBrowser->setOpenExternalLinks(true);
    m_aboutBrowser->setAccessibleName(tr("About"));
    m_helpBrowser->setAccessibleName(tr("Help"));
    m_systemInfoBrowser->setAccessibleName(tr("System info"));
    m_tabs->addTab(m_aboutBrowser, tr("About"));
    m_tabs->addTab(m_helpBrowser, tr("Help"));
    m_tabs->addTab(m_systemInfoBrowser, tr("System info"));
    layout->addWidget(m_tabs);

    // Compares the widget and not the index, so the tabs can be reordered without a change here.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index) == m_systemInfoBrowser)
            refreshSystemInfo();
    });

    m_changelogButton->setFlat(true);
    m_changelogButton->setCursor(Qt::PointingHandCursor);
    connect(m_changelogButton, &QPushButton::clicked, this, [this] { Tessary::showWhatsNewDialog(this); });
    m_tabs->setCornerWidget(m_changelogButton, Qt::TopRightCorner);

    layout->setContentsMargins(1, 3, 1, 1);
    resize(500, dialogHeight(parent));
    setWindowTitle(tr("Help"));
    // Comes after the widgets are set up, because applyTheme() styles the button and writes into
    // the browsers.
    initTheme(this);
}

void HelpAboutDialog::loadAboutInformation(const QString &path)
{
    // Both values go in in one pass, so a percent sign inside the version is not taken for a place
    // marker.
    m_aboutHtml = readText(path).arg(programVersion, buildNumber);
    refreshPages();
}

void HelpAboutDialog::loadHelp(const QString &path)
{
    m_helpHtml = readText(path);
    refreshPages();
}

void HelpAboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Needed besides the tab signal: when the System info tab is already the current one, showing
    // the dialog again does not emit currentChanged.
    refreshSystemInfo();
}

void HelpAboutDialog::applyTheme(const Theme &newTheme)
{
    m_changelogButton->setStyleSheet(QStringLiteral("QPushButton { border:none; background:transparent; color:%1; "
                                                    "font-family:Arial; padding:2px 8px; }QPushButton:hover { "
                                                    "text-decoration:underline; }")
                                             .arg(newTheme.helpAboutDialog.linkColor.name()));
    // refreshPages() reads the inherited theme and not the parameter, so that one must already be
    // the new theme when this runs.
    refreshPages();
}

void HelpAboutDialog::refreshPages()
{
    const QString heading = theme.helpAboutDialog.headingColor.name();
    const QString link = theme.helpAboutDialog.linkColor.name();
    const auto show = [&](QTextBrowser *browser, const QString &html) {
        if (html.isEmpty())
            return;
        QString page = html;
        page.replace(pageHeadingColor, heading, Qt::CaseInsensitive);
        page.replace(pageLinkColor, link, Qt::CaseInsensitive);
        browser->setHtml(page);
        // Goes back to the top of the page, so a theme change also gives up the reading position.
        browser->moveCursor(QTextCursor::Start);
    };
    show(m_aboutBrowser, m_aboutHtml);
    show(m_helpBrowser, m_helpHtml);
}

QString HelpAboutDialog::systemReport() const
{
    QString report = systemInfoText(CompressedArchive::backendVersion());
    report += QStringLiteral("\nGRAPHIC INFORMATION\n");
    // The shortest digits that read back as the same number: a ratio of 1.5 is printed as 1.5 and
    // one of 2 as 2.
    report += QStringLiteral("Screen pixel ratio: %1\n")
                      .arg(QString::number(devicePixelRatioF(), 'g', QLocale::FloatingPointShortest));
    // Called at each rebuild of the report, so whatever the function captures has to stay valid as
    // long as the dialog can be shown.
    if (renderingInfoProvider)
        report += renderingInfoProvider();
    return report;
}

void HelpAboutDialog::refreshSystemInfo()
{
    m_systemInfoBrowser->setPlainText(systemReport());
}
