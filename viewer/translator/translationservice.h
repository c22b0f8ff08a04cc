#pragma once

#include <QString>
#include <QUrl>

class QSettings;

// Where the translator sends its requests: a secure web address (scheme and
// host, optionally a port) kept in the viewer's settings; "/get" and the
// query are appended to it. The address is only used when the reader asks
// for a translation.
inline constexpr char translationServiceKey[] = "TRANSLATOR_SERVICE_URL";
inline constexpr char translationServiceDefault[] = "https://translate.tessary.invalid";

// The configured base address; the default when the key is missing or empty.
QString translationServiceBase(const QSettings &settings);

// The request for text from source to target: base + "/get?q=%1&langpair=%2|%3",
// the text UTF-8 and percent-encoded but for letters, digits and "-._~", the
// codes as they are. Invalid (nothing is sent) unless the base is an https
// address with a host: the text read off a page is not sent in clear.
QUrl translationRequestUrl(const QString &base, const QString &text, const QString &source, const QString &target);
