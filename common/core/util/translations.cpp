/*
 * Finds the compiled translation files beside the executable, loads the best match for a language
 * and lists the languages on offer. Loading goes from the exact code to broader choices and stops
 * at the first file that loads. The folder comes from the application's path, so the application
 * object must exist first.
 */
#include "util/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

#include <algorithm>

QStringList translationDirectories()
{
    QStringList folders { QCoreApplication::applicationDirPath() + QStringLiteral("/languages") };
    folders.removeDuplicates();
    return folders;
}

bool loadTranslatorForLocale(QTranslator *translator, const QString &prefix, const QLocale &locale)
{
    const QStringList folders = translationDirectories();
    for (const QString &folder : folders) {
        if (translator->load(locale, prefix, QStringLiteral("_"), folder))
            return true;
    }
    return false;
}

// For "pt-BR" this tries the file name ending in "_pt_BR", then the locale pt_BR, then the locale
// pt, and last the default locale. True therefore means that some file was loaded, not that it is
// in the language asked for.
bool loadTranslator(QTranslator *translator, const QString &prefix, const QString &languageCode)
{
    QString code = languageCode.trimmed();
    if (!code.isEmpty()) {
        code.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QStringList folders = translationDirectories();
        for (const QString &folder : folders) {
            if (translator->load(prefix + QLatin1Char('_') + code, folder))
                return true;
        }
        if (loadTranslatorForLocale(translator, prefix, QLocale(code)))
            return true;
        const QString base = code.section(QLatin1Char('_'), 0, 0);
        // A code without a territory, such as "de", is its own base and was tried just above.
        if (base != code && loadTranslatorForLocale(translator, prefix, QLocale(base)))
            return true;
    }
    return loadTranslatorForLocale(translator, prefix, QLocale());
}

QList<QPair<QString, QString>> availableLanguages(const QString &prefix)
{
    // The prefix is escaped to match literally, and the group takes all between it and the
    // extension: "pt_BR" from prefix + "_pt_BR.qm".
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(prefix)
                                     + QStringLiteral("_(.+)\\.qm$"));
    // A set, so a code found in several folders is offered once.
    QSet<QString> codes;
    const QStringList folders = translationDirectories();
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QStringList names = dir.entryList({ prefix + QStringLiteral("_*.qm") }, QDir::Files);
        for (const QString &name : names) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (match.hasMatch())
                codes.insert(match.captured(1));
        }
    }

    QList<QPair<QString, QString>> languages;
    for (const QString &code : std::as_const(codes)) {
        const QLocale locale(code);
        QString language = locale.nativeLanguageName();
        if (language.isEmpty())
            language = QLocale::languageToString(locale.language());
        if (language.isEmpty())
            language = code;
        const QString territory
                = locale.territory() != QLocale::AnyTerritory ? locale.nativeTerritoryName() : QString();
        languages.append({ code, territory.isEmpty() ? language : QStringLiteral("%1 (%2)").arg(language, territory) });
    }
    // The set has no fixed order, so the list is sorted by the name shown, not by the code.
    std::sort(languages.begin(), languages.end(),
              [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.second, b.second) < 0; });
    return languages;
}
