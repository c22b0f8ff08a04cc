#pragma once

#include "selectedvolumeinfo.h"

#include "db/descriptivecomicmetadata.h"

#include <QJsonArray>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <utility>

// The metadata of a library comic from the reply of one Comic Vine issue
// request and the volume the user chose: an update that sets exactly the
// fields the reply speaks of, so that the others keep their stored values.
// The Comic Vine id is left to the caller. Blocks its thread on one
// story-arc request (at most about 5 s): call it from a worker thread, never
// from the GUI thread. Touches the network.
DescriptiveComicMetadataUpdate metadataFromComicVineIssue(const QString &json, const SelectedVolumeInfo &volume);

// "person_credits" filed by their role words ("writer", "penciller" or
// "penciler" as "penciller", "inker", "colorist", "letterer", "cover"), exact
// and case-sensitive; other words are ignored. values(role) lists the names
// of one role newest first.
QMultiMap<QString, QString> authorsByRole(const QJsonArray &credits);

// The "name" of every element, in reply order; empty for an element without one.
QStringList creditNames(const QJsonArray &credits);

// The 1-based place of the issue in the story arc's issue list and the
// length of that list, as decimal texts; both null when the arc cannot be
// read. A place of "0" means the list does not hold the issue. Blocks on the
// story-arc request.
std::pair<QString, QString> storyArcPosition(const QString &arcId, const QString &issueId);
