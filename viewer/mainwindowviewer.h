#pragma once

#include <QMainWindow>
#include <QString>

class QSettings;

namespace Tessary {

// The viewer's main window. For now it holds what the start-up needs: the
// settings file handed to the configuration and the user's comics folder.
class MainWindowViewer : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindowViewer(QWidget *parent = nullptr);
    ~MainWindowViewer() override;

    const QString &currentDirectory() const { return m_currentDirectory; }

private:
    void loadConfiguration();

    QSettings *m_settings = nullptr;
    QString m_currentDirectory;
};

} // namespace Tessary
