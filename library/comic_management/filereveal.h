#pragma once

#include <QString>

// Shows a file in the desktop's file manager: with the file selected where
// the session bus offers the file manager interface (FileManager1), else by
// opening the folder that holds it. Reports nothing.
void showFileInFileManager(const QString &filePath);
