#pragma once

#include <QString>

#include <memory>

class Comic;

// Opens the comic file for a client session: the comic extracts its pages on
// a thread of its own, started here. The shared pointer's deleter stops the
// extraction and posts the comic's deletion, so the last share may be dropped
// on any thread; the comic ends on the main thread, whose running event loop
// deletes it and its thread. Null when the path names no comic. Reads the
// disk.
std::shared_ptr<Comic> openComicOnOwnThread(const QString &filePath);
