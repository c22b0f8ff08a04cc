#pragma once

#include <QString>

// What the Comic Vine client and its issue pager say about a request: its
// address as it may be logged (the API key masked), and the reply that
// stands for a request refused before it reached the service.
namespace ComicVineRequestText {

QString maskedAddress(const QString &address);
// Handed on in place of a body the worker refused (too large, an address
// that is not http or https). No status code: the reply parser reads it as a
// failure and shows the "error" text.
QString refusalReply(const QString &reason);

} // namespace ComicVineRequestText
