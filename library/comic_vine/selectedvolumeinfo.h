#pragma once

#include <QMetaType>
#include <QString>

// The volume the user chose on the volume page, handed to the issue pages
// and to the tagging jobs.
struct SelectedVolumeInfo
{
    QString id;
    int numIssues = 0;
    QString publisher;
    QString description; // the description received for this volume; empty when none arrived
};

Q_DECLARE_METATYPE(SelectedVolumeInfo)
