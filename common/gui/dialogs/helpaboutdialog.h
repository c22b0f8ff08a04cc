#pragma once

#include "gui/themes/themable.h"

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class QTabWidget;
class QTextBrowser;

// The about, help and system information window of a windowed program. The
// owner loads the about and help pages (written in the fixed colours
// "#302f2d" for headings and "#C19441" for links, shown in the theme's) and
// may add its rendering information to the system report, which is rebuilt
// each time the dialog is shown or its tab is chosen.
class HelpAboutDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit HelpAboutDialog(QWidget *parent = nullptr);

    // Appended unchanged to the system report when set.
    std::function<QString()> renderingInfoProvider;

    QTabWidget *tabs() const { return m_tabs; }
    QTextBrowser *aboutBrowser() const { return m_aboutBrowser; }
    QTextBrowser *helpBrowser() const { return m_helpBrowser; }
    QTextBrowser *systemInfoBrowser() const { return m_systemInfoBrowser; }
    QPushButton *changelogButton() const { return m_changelogButton; }

    // The report as the System info tab shows it.
    QString systemReport() const;

public slots:
    // %1 becomes the version, %2 the build number ("version %1.%2").
    void loadAboutInformation(const QString &path);
    void loadHelp(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    void refreshPages();
    void refreshSystemInfo();

    QTabWidget *m_tabs;
    QTextBrowser *m_aboutBrowser;
    QTextBrowser *m_helpBrowser;
    QTextBrowser *m_systemInfoBrowser;
    QPushButton *m_changelogButton;
    QString m_aboutHtml;
    QString m_helpHtml;
};
