#pragma once

#include <QByteArray>
#include <QString>

class HttpRequest;
class HttpResponse;

// The settings page of the web interface: the library automation keys of the
// group "libraryConfig" of the program's settings file, shown and changed
// through a form guarded by a per-process token. Pages and submissions run
// on the connection-handler threads; each opens the settings file afresh.

// The form token: a random UUID made at first use, kept for the life of the
// process and never stored, so a form from before a restart is refused.
QByteArray csrfToken();
// "checked" or the empty text.
QString checkedAttribute(bool checked);
// Writes the settings page with the values stored now; error is the message
// of a failed submission (empty for none). Leaves the status as set. Reads
// the settings file.
void writeSettingsPage(HttpRequest &request, HttpResponse &response, const QString &error);
// Checks a submission and writes its six keys. On failure nothing is changed
// and error and status (set to 400 by the caller beforehand) say why: 403 for
// a wrong token, 400 for a bad value, 500 when the file cannot be written.
// Writes the settings file.
bool saveSettings(const HttpRequest &request, QString &error, int &status);
