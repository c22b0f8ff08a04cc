#pragma once

#include <QtGlobal>

// A library's number in the list of libraries, as the window reads it, the
// viewer is started with and the local socket carries it: one type all the
// way, so that no hop narrows or changes its sign.
using LibraryId = quint64;
