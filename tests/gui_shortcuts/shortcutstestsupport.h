#pragma once

#include "gui/programtestsupport.h"

#include "gui/themes/thememanager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include "gui/shortcuts/shortcutsmanager.h"

namespace ShortcutsTest {

using ProgramTest::builtinTheme;
using ProgramTest::nameTheApplication;

inline QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

// The stored shortcuts as a later start of the program reads them.
inline std::unique_ptr<QSettings> storedShortcuts()
{
    auto settings = std::make_unique<QSettings>(ShortcutsManager::settingsFilePath(), QSettings::IniFormat);
    settings->beginGroup(QStringLiteral("shortcuts"));
    return settings;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void forgetStoredShortcuts()
{
    QFile::remove(ShortcutsManager::settingsFilePath());
}

// An action as a main window makes one: its id as its data, its key from the
// manager.
inline QAction *makeAction(QObject *parent, const QString &id, const QString &toolTip)
{
    auto *action = new QAction(toolTip, parent);
    action->setToolTip(toolTip);
    action->setData(id);
    action->setShortcut(ShortcutsManager::instance().shortcutFor(id));
    return action;
}

// Answers the message boxes that come up (modal ones run their own loop)
// with the button of the given role, and records what they said.
class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const QList<QWidget *> widgets = QApplication::topLevelWidgets();
            for (QWidget *widget : widgets) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || box->property("answeredByTest").toBool())
                    continue;
                box->setProperty("answeredByTest", true);
                if (onShown)
                    onShown();
                titles.append(box->windowTitle());
                texts.append(box->text());
                parents.append(box->parentWidget());
                if (QAbstractButton *button = box->button(m_answer))
                    button->click();
                else
                    box->reject();
            }
        });
        m_timer.start(10);
    }

    // Runs while the box is up, before it is answered.
    std::function<void()> onShown;
    QStringList titles;
    QStringList texts;
    QList<QWidget *> parents;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

} // namespace ShortcutsTest
