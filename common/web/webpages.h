#pragma once

#include <QString>

// The built-in page texts of the web interface, each the shared frame (head,
// side bar, navigation) around the page's own part, ready to be filled as a
// Template. Read from the program's resources; any thread.
enum class WebPage { Status, LibraryBrowser, Settings };

QString builtInPageText(WebPage page);
// "StatusPage", "LibraryBrowserPage" or "SettingsPage".
QString builtInPageName(WebPage page);
