#pragma once

#include "gui/dialogs/releasenotes.h"
#include "gui/dialogs/roundedcornersdialog.h"
#include "gui/themes/themable.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace Tessary {

// The release notes of ":/files/CHANGELOG.md" on a rounded surface, in the
// theme's what's-new colours. Shown once per version (showWhatsNewIfNewVersion).
class WhatsNewDialog
    : public RoundedCornersDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit WhatsNewDialog(QWidget *parent = nullptr);

    const ReleaseNotes &releaseNotes() const { return m_notes; }
    QLabel *contentLabel() const { return m_contentLabel; }
    QPushButton *closeButton() const { return m_closeButton; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

protected:
    void applyTheme(const Theme &theme) override;

private:
    void loadReleaseNotes();

    ReleaseNotes m_notes;
    QString m_linkColor;
    QString m_contentTextColor;
    QString m_backgroundColor;
    QScrollArea *m_scrollArea;
    QLabel *m_headerDecorationLabel;
    QLabel *m_titleLabel;
    QLabel *m_versionLabel;
    QLabel *m_contentLabel;
    QPushButton *m_closeButton;
};

// Shows the dialog without waiting (it is modal) and lets it delete itself
// when it finishes.
WhatsNewDialog *showWhatsNewDialog(QWidget *parent);
// At the first start of this version ("LAST_VERSION_INSTALLED" of
// "TessaryCommon.ini" in the shared data folder differs, or is missing):
// shows the dialog and stores the version at once. Null when not shown.
WhatsNewDialog *showWhatsNewIfNewVersion(QWidget *parent);
// The shared settings file both windowed programs read and write.
QString commonSettingsFilePath();

} // namespace Tessary
