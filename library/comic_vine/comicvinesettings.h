#pragma once

#include <QString>

// Where the scraper keeps its settings: the group "ComicVine" of the library
// manager's settings file. The client and the API key dialog each open a
// QSettings of their own on it; the library window's settings object stays in
// its own group for the window's whole life and is never borrowed.
namespace ComicVineSettings {

inline const QString group = QStringLiteral("ComicVine");
inline const QString apiKeyKey = QStringLiteral("COMIC_VINE_API_KEY");
inline const QString baseUrlKey = QStringLiteral("COMIC_VINE_BASE_URL");
inline const QString userAgentKey = QStringLiteral("COMIC_VINE_USER_AGENT");

// "TessaryLibrary.ini" in the application's local data folder, the file the
// start-up code of the library manager opens.
QString settingsFilePath();

// The file holds the user's API key: only its owner may read it. Creates the
// file empty with mode 0600 when it does not exist yet, so that the key is
// never written into a file others can read; restricts an existing one.
// Returns false when the file cannot be created or its mode not set.
bool restrictSettingsFileToOwner(const QString &path);

} // namespace ComicVineSettings
