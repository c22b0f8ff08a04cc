// What a screen reader hears from the labels of the viewer's dialogs and of
// the dialogs both programs share: each label is read as the text it shows,
// in the states that show the texts that matter (the go-to dialog with its
// page count and hint, the translator with an answer).

#include "support/accessiblelabels.h"
#include "viewer_options/optionsdialogtestsupport.h"

#include "dialogs/bookmarksdialog.h"
#include "dialogs/gotodialog.h"
#include "tessarytranslator.h"

#include "gui/dialogs/helpaboutdialog.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/themes/themeeditordialog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using AccessibleLabels::own;
using AccessibleLabels::Shown;

Shown goToDialog()
{
    auto dialog = std::make_shared<GoToDialog>();
    dialog->setNumPages(20);
    dialog->open();
    return own(dialog, { QStringLiteral("Total pages: 20") });
}

// The hint only complains after a refused number. Page 0 is never valid, so the dialog stays open
// with the message on its label.
Shown goToDialogWithHint()
{
    auto dialog = std::make_shared<GoToDialog>();
    dialog->setNumPages(20);
    dialog->open();
    QTest::keyClicks(dialog->pageField(), QStringLiteral("0"));
    dialog->goToButton()->click();
    return own(dialog, { QStringLiteral("There is no page 0: enter a page from 1 to 20.") });
}

// The panel is a child of the host, so the shared host goes along as the first member and keeps
// the panel alive while the result is in use. The panel, not the host, is the root that gets
// checked. The answer is set directly instead of being asked for.
Shown translatorWithAnswer()
{
    auto host = std::make_shared<QWidget>();
    auto *panel = new TessaryTranslator(host.get());
    panel->setTranslation(QStringLiteral("hola"));
    return { host, panel, { QStringLiteral("hola") } };
}

// The fixture owns the dialog, so the fixture is what has to be kept alive. No particular text is
// listed for this dialog.
Shown optionsDialog()
{
    auto fixture = std::make_shared<OptionsDialogTest::Fixture>();
    fixture->open();
    return { fixture, fixture->dialog.get(), {} };
}

// A small theme with one colour and one plain string among the viewer's values, so the editor has
// both kinds to show.
QJsonObject someTheme()
{
    return QJsonDocument::fromJson(R"({
        "meta": {"id": "builtin/light", "displayName": "Default Light", "variant": "light", "targetApp": "Tessary"},
        "viewer": {"backgroundColor": "#ffffff", "label": "plain text"}
    })").object();
}

// Each row pairs a name with a function that builds its dialog. Listing the rows therefore creates
// no widget, and every call gives a new dialog that no earlier test has touched. The list itself
// is built once, on the first call. A new dialog needs one line here to be covered by both tests.
const QList<QPair<const char *, std::function<Shown()>>> &dialogs()
{
    static const QList<QPair<const char *, std::function<Shown()>>> rows {
        { "go to, total pages", goToDialog },
        { "go to, no such page", goToDialogWithHint },
        { "bookmarks", [] { return own(std::make_shared<BookmarksDialog>()); } },
        { "translator with an answer", translatorWithAnswer },
        { "options", optionsDialog },
        { "help about", [] { return own(std::make_shared<HelpAboutDialog>()); } },
        { "what's new", [] { return own(std::make_shared<Tessary::WhatsNewDialog>()); } },
        { "edit shortcuts", [] { return own(std::make_shared<EditShortcutsDialog>()); } },
        { "theme editor", [] { return own(std::make_shared<ThemeEditorDialog>(someTheme())); } },
    };
    return rows;
}

} // namespace

class TestViewerDialogLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OptionsDialogTest::nameTheApplication(); }

    // Only the index is test data. The dialog is built inside the test itself, so a failure while
    // building it is reported under its own row.
    void labelsReadAsTheyShow_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < dialogs().size(); ++row)
            QTest::newRow(dialogs().at(row).first) << row;
    }

    void labelsReadAsTheyShow()
    {
        QFETCH(int, row);
        // Has to stay in scope to the end of the test, because it keeps the dialog alive while the
        // labels are read.
        const Shown shown = dialogs().at(row).second();
        QVERIFY(shown.root);
        const QStringList problems = AccessibleLabels::problemsOf(shown);
        // The problems are joined into one message, so a single run lists every bad label of the
        // dialog and not only the first.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Every button and field has a name of its own, without its label's colon.
    void controlsAreNamed_data() { labelsReadAsTheyShow_data(); }

    void controlsAreNamed()
    {
        QFETCH(int, row);
        const Shown shown = dialogs().at(row).second();
        QVERIFY(shown.root);
        // Only the root is passed, since the texts listed for a row concern labels and not
        // controls.
        const QStringList problems = AccessibleLabels::misnamedControls(shown.root);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestViewerDialogLabels)
#include "tst_viewerdialoglabels.moc"
