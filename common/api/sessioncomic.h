#pragma once

#include <QString>

#include <memory>

class Comic;

// Opens a comic file for a client session and extracts its pages on a thread
// of its own. Null when the path names no comic. Reads the disk.
//
// Who owns what (comic, thread, slot):
//  - The comic is created on its own thread and runs process() there; nobody
//    moves it into that thread. (A QObject moved into a thread that has not
//    reached its event loop yet is remembered by that thread, which touches
//    it again when the loop starts; a comic deleted before then took the
//    server down.) The thread runs no event loop and ends when process()
//    returns; it deletes nothing but what the rule below gives it.
//  - The shares of the returned pointer own the comic: session slots and the
//    requests that took a share from a slot. The last share to go invalidates
//    the comic. When process() has already returned, the comic is deleted
//    right there, on the releasing thread; otherwise the comic's thread
//    deletes it as soon as process() returns. Either way it is deleted once,
//    after process(), and no event loop has to run for it.
//  - A slot is just one share: replacing or dropping the comic in a slot
//    never waits for extraction.
//
// firstPage is the page to extract first (-1: the one the bookmarks name).
// The comic makes no bookmark images: the server never shows them.
std::shared_ptr<Comic> openComicOnOwnThread(const QString &filePath, int firstPage = -1);

// Comics opened here that are not deleted yet; waitForSessionComics() waits
// (at most timeoutMs) until there are none, as the server does before it
// exits and tests do before they count leaks.
int liveSessionComics();
bool waitForSessionComics(int timeoutMs);
