#pragma once

#include <QCoreApplication>
#include <QString>

// What only the coordinator's files share.
namespace ComicManagementTexts {

// The coordinator's texts belong to the window's translations.
inline QString windowText(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

} // namespace ComicManagementTexts
