#pragma once

#include <QString>

#include <memory>

class Comic;

// Opens a comic file for a client session and extracts its pages on a thread
// the session comics share. Null when the path names no comic. Reads the disk.
//
// Who owns what (comic, thread, slot):
//  - The comic is made and loaded on the calling thread and then left
//    without a thread; its extraction waits for one of a few threads shared
//    by all session comics (sessionComicThreadLimit()), which pulls it in and
//    runs process() there, so every comic opened at once costs no thread, no
//    open file and no archive reader or PDF document until its turn. (A
//    QObject moved into a thread that has not reached its event loop yet is
//    remembered by that thread, which touches it again when the loop starts;
//    a comic deleted before then took the server down: no comic is ever
//    pushed into another thread.) process() lets go of its reader or
//    document when it returns; a comic let go before its turn is not
//    extracted at all. An extraction waiting for room in the budget while
//    other comics wait for a thread lets its comic go if no request uses it
//    (its slot opens it again on the next page request), so comics nobody
//    reads never keep every thread from those a reader waits for.
//  - The shares of the returned pointer own the comic: session slots and the
//    requests that took a share from a slot. The last share to go invalidates
//    the comic. When process() has already returned (or never will run), the
//    comic is deleted right there, on the releasing thread; otherwise the
//    thread running it deletes it as soon as process() returns. Either way it
//    is deleted once, after process(), and no event loop has to run for it.
//  - A slot is just one share: replacing or dropping the comic in a slot
//    never waits for extraction.
//
// firstPage is the page to extract first (-1: the one the bookmarks name).
// The comic makes no bookmark images: the server never shows them.
std::shared_ptr<Comic> openSessionComic(const QString &filePath, int firstPage = -1);

// The most threads extracting session comics at once.
int sessionComicThreadLimit();

// Comics opened here that are not deleted yet; waitForSessionComics() waits
// (at most timeoutMs) until there are none, as the server does before it
// exits and tests do before they count leaks.
int liveSessionComics();
bool waitForSessionComics(int timeoutMs);
