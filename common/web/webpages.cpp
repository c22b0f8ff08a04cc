/*
 * Builds the three built-in pages from resource files by inserting each page's own part into a
 * common frame. The frame's navigation state is settled first and the page parts are inserted
 * last. The results are kept for the life of the process, and markers such as "{library.name}"
 * remain in them for the request handlers to fill.
 */
#include "web/webpages.h"

#include "web/template.h"

#include <QFile>

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initWebPageResources()
{
    Q_INIT_RESOURCE(webpages);
}

namespace {

QString resourceText(const QString &name)
{
    // Resources linked in from a static library are not registered by themselves, so this must
    // come before a ":/" path is opened.
    initWebPageResources();
    QFile file(QStringLiteral(":/webui/") + name);
    // A resource that cannot be opened yields an empty text, and the page is then composed without
    // that part.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString composePage(WebPage page)
{
    Template frame(resourceText(QStringLiteral("frame.html")), QStringLiteral("Frame"));
    // A marker that the frame lacks is logged while the page is composed.
    frame.setWarningsEnabled(true);
    const bool home = page == WebPage::Status;
    const bool settings = page == WebPage::Settings;
    // The leading blank separates the text from whatever stands before the marker in the frame.
    const QString active = QStringLiteral(" is-active");
    const QString current = QStringLiteral(" aria-current=\"page\"");

    frame.resolveCondition(QStringLiteral("frame.library"), page == WebPage::LibraryBrowser);
    frame.substitute(QStringLiteral("frame.home.active"), home ? active : QString());
    frame.substitute(QStringLiteral("frame.home.current"), home ? current : QString());
    frame.substitute(QStringLiteral("frame.settings.active"), settings ? active : QString());
    frame.substitute(QStringLiteral("frame.settings.current"), settings ? current : QString());

    QString title;
    QString kind;
    QString body;
    QString main;
    QString end;
    switch (page) {
    case WebPage::Status:
        title = QStringLiteral("Home · TessaryLibrary");
        kind = QStringLiteral("home");
        main = resourceText(QStringLiteral("statuspage.html"));
        // Only this page has a part for the end of the frame; for the others the empty string just
        // removes the marker.
        end = resourceText(QStringLiteral("statuspage-end.html"));
        break;
    case WebPage::LibraryBrowser:
        // These markers differ from one request to the next, so they must survive composition and
        // be filled in the handler's own copy.
        title = QStringLiteral("{library.name} · TessaryLibrary");
        kind = QStringLiteral("library");
        body = QStringLiteral(" data-browser-library-id=\"{library.id}\" data-browser-library-name=\"{library.name}\""
                              " data-browser-initial-view=\"{browser.view}\""
                              " data-browser-initial-item-id=\"{browser.item.id}\"");
        main = resourceText(QStringLiteral("librarybrowserpage.html"));
        break;
    case WebPage::Settings:
        title = QStringLiteral("Settings · TessaryLibrary");
        kind = QStringLiteral("settings");
        main = resourceText(QStringLiteral("settingspage.html"));
        break;
    }
    // The page parts go in last: they hold markers of their own, which the
    // frame's substitutions step over.
    frame.substitute(QStringLiteral("frame.title"), title);
    frame.substitute(QStringLiteral("frame.kind"), kind);
    frame.substitute(QStringLiteral("frame.body"), body);
    frame.substitute(QStringLiteral("frame.main"), main);
    frame.substitute(QStringLiteral("frame.end"), end);
    // Returning a QString keeps only the text. The template name and the warning setting are lost,
    // so a caller wraps the text in a new Template.
    return frame;
}

} // namespace

QString builtInPageText(WebPage page)
{
    // Composed once per page; C++ makes the first use thread-safe.
    static const QString status = composePage(WebPage::Status);
    // The first call composes all three pages, whichever one it asks for.
    static const QString library = composePage(WebPage::LibraryBrowser);
    static const QString settings = composePage(WebPage::Settings);
    switch (page) {
    case WebPage::Status:
        return status;
    case WebPage::LibraryBrowser:
        return library;
    case WebPage::Settings:
        return settings;
    }
    // Reached only with a value outside the enumeration.
    return QString();
}

QString builtInPageName(WebPage page)
{
    switch (page) {
    case WebPage::Status:
        return QStringLiteral("StatusPage");
    case WebPage::LibraryBrowser:
        return QStringLiteral("LibraryBrowserPage");
    case WebPage::Settings:
        return QStringLiteral("SettingsPage");
    }
    return QString();
}
