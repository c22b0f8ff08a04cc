#pragma once

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>

class QTranslator;

// The user-interface translations beside a program: compiled Qt translation
// files named prefix + "_" + locale code + ".qm" ("tessarylibrary_pt_BR.qm")
// in the folder "languages" beside the program. Shared by every program;
// each reads the disk and keeps no state.

// The folders searched, in order, without duplicates.
QStringList translationDirectories();

// Loads the first file of each folder that Qt's locale lookup finds for the
// locale's user-interface languages (most specific form first). The caller
// owns and installs the translator.
bool loadTranslatorForLocale(QTranslator *translator, const QString &prefix, const QLocale &locale);

// Loads the translation for a language code ("de", "pt-BR", "pt_BR"; blank
// for the system's): the file of that name, then the code's locale, then its
// language alone, then the system locale. False, with the translator left
// empty, when nothing was found.
bool loadTranslator(QTranslator *translator, const QString &prefix, const QString &languageCode);

// One (code, display name) pair per code with a translation file, sorted by
// display name the way the running system sorts text. The display name is the
// language's own name (its English name, or the code, when the locale has
// none) followed by " (territory)" when the locale names a territory.
QList<QPair<QString, QString>> availableLanguages(const QString &prefix);
