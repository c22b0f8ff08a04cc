#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Whether an EPUB is an image-based comic (every reading-order item an image,
// or an XHTML/SVG page showing one image and next to no text) and, if so, its
// pages in spine order. Works on the archive's entry names and a callable
// that reads one entry; opens no file, knows no archive format, throws
// nothing: every failure is an error text. Pure functions, safe on any
// thread whose entry reader is usable there.
namespace TessaryEpub {

// The bytes of the entry at that index; empty when it cannot be read.
using EntryReader = std::function<QByteArray(int entryIndex)>;
// Whether the entry at that normalised path may be shown as a page image.
using ImageTest = std::function<bool(const QString &path)>;

struct ManifestItem
{
    QString href;
    QString mediaType;
    QString properties;
};

struct Package
{
    QHash<QString, int> entryMap; // normalised entry name -> entry index
    QString packagePath;
    QHash<QString, ManifestItem> manifest; // by item id
    QList<QString> spine; // idrefs of the linear itemrefs
    QString coverId;
};

struct PageEntry
{
    QString path;
    int entryIndex = -1;
};

struct PageIndex
{
    QList<PageEntry> pages;
    QString error;
};

struct PageVerdict
{
    QString imagePath;
    QString reason;
};

struct ScanInfo
{
    int pageCount = 0;
    int coverEntryIndex = -1;
    QString error;
};

// Forward slashes, no leading "/", no "." or empty segments, "folder/.."
// folded away, no trailing "/"; leading ".." segments stay.
QString normalizeEntryPath(const QString &path);
// The archive path an href of the referring document points at; none for an
// absolute URL, a bare fragment or query, or a path outside the archive.
std::optional<QString> resolveHref(const QString &referringPath, const QString &href);
// Whether the space-separated properties hold the word (or a prefixed
// "x:word").
bool hasPropertyToken(const QString &properties, const QString &word);

std::optional<Package> openPackage(const QStringList &entryNames, const EntryReader &reader, QString &error);
PageIndex buildPageIndex(const Package &package, const EntryReader &reader, const ImageTest &imageTest = {});
std::optional<QString> coverImagePath(const Package &package);
PageVerdict inspectPageDocument(const QByteArray &bytes, const QString &pagePath, const Package &package);
// coverPage counts from 1.
ScanInfo buildScanInfo(const QStringList &entryNames, const EntryReader &reader, int coverPage,
                       const ImageTest &imageTest = {});

} // namespace TessaryEpub
