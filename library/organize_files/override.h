#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

namespace OrganizeFiles {

// A change the user made to one row of the preview.
struct Override
{
    bool removed = false; // taken out of the plan
    QString path; // typed target relative to the base, suffix included; empty when none
};

// Keyed by the comic's source path.
using Overrides = QHash<QString, Override>;

} // namespace OrganizeFiles

Q_DECLARE_METATYPE(OrganizeFiles::Override)
Q_DECLARE_METATYPE(OrganizeFiles::Overrides)
