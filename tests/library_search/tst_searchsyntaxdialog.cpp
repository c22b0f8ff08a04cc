// The search help: the fields page built from the registry and its filter,
// and copying an example query from the examples page's menu.

#include "search/searchfieldregistry.h"
#include "search/searchsyntaxdialog.h"
#include "support/windowwait.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Finds the dialog's widgets by object name. The dialog must stay the first member, because
// initialisers run in declaration order and the pointers below search it. A name that isn't found
// gives null: layout() checks all four, the other cases use them unchecked.
struct DialogFixture
{
    SearchSyntaxDialog dialog;
    QTabWidget *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("syntaxTabs"));
    QLineEdit *filter = dialog.findChild<QLineEdit *>(QStringLiteral("fieldFilter"));
    QTreeView *fields = dialog.findChild<QTreeView *>(QStringLiteral("fieldsTree"));
    QTreeWidget *examples = dialog.findChild<QTreeWidget *>(QStringLiteral("examplesTree"));

    // Group title -> its visible field names, in view order.
    QList<std::pair<QString, QStringList>> shownFields() const
    {
        // Reads the view's model, so filtered fields drop out of this list only if the model
        // itself loses their rows.
        QList<std::pair<QString, QStringList>> shown;
        const QAbstractItemModel *model = fields->model();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex title = model->index(group, 0);
            QStringList names;
            for (int row = 0; row < model->rowCount(title); ++row)
                names << model->index(row, 0, title).data().toString();
            shown.append({ title.data().toString(), names });
        }
        return shown;
    }

    bool allExpanded() const
    {
        // Looks at the top-level rows alone. With no groups left the loop never runs and the
        // answer is true, as for the "nothing" filter row.
        const QAbstractItemModel *model = fields->model();
        for (int group = 0; group < model->rowCount(); ++group)
            if (!fields->isExpanded(model->index(group, 0)))
                return false;
        return true;
    }

    QTreeWidgetItem *exampleItem(const QString &query) const
    {
        // The search is recursive because the queries sit below group titles. The whole text of
        // column 0 must match, and the first hit wins.
        const auto found = examples->findItems(query, Qt::MatchExactly | Qt::MatchRecursive, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// Registry fields whose name, description, input text or example contains
// `text` (any case), grouped as the dialog groups them.
QList<std::pair<QString, QStringList>> expectedFields(const QString &text)
{
    // Works the answer out from the registry, apart from the dialog. Groups come in number order
    // and fields in registry order, and both orders count when the lists are compared.
    QList<std::pair<QString, QStringList>> expected;
    for (int group = 0; group <= 5; ++group) {
        QStringList names;
        for (const SearchFieldRegistry::Field &field : SearchFieldRegistry::fields()) {
            if (field.group != group)
                continue;
            for (const QString &column : { field.name, field.description, field.valueType, field.example })
                if (column.contains(text, Qt::CaseInsensitive)) {
                    // Stopping at the first matching column lists a field once, even if both its
                    // name and its example match.
                    names << field.name;
                    break;
                }
        }
        // An empty text is contained in every string, so all fields match and even a group without
        // fields is kept. A text that matches nothing gives an empty list, not six titles with no
        // names.
        if (text.isEmpty() || !names.isEmpty())
            expected.append({ SearchFieldRegistry::groupTitle(group), names });
    }
    return expected;
}

} // namespace

// Each case builds its own dialog, so filter text and current tab never carry over. The clipboard
// is shared by the whole process.
class TestSearchSyntaxDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        DialogFixture f;
        QVERIFY(f.tabs && f.filter && f.fields && f.examples);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Search syntax"));
        QCOMPARE(f.dialog.windowModality(), Qt::WindowModal);
        QCOMPARE(f.tabs->count(), 3);
        QCOMPARE(f.tabs->tabText(0), QStringLiteral("Quick guide"));
        // The count comes from the registry, so adding a field doesn't break this check.
        QCOMPARE(f.tabs->tabText(1), QStringLiteral("Fields (%1)").arg(SearchFieldRegistry::fields().size()));
        QCOMPARE(f.tabs->tabText(2), QStringLiteral("Examples"));
        QCOMPARE(f.filter->placeholderText(), QStringLiteral("Find a field…"));
        // Every registry field, in six groups, all open.
        QCOMPARE(f.shownFields(), expectedFields(QString()));
        QVERIFY(f.allExpanded());
    }

    void fieldFilter_data()
    {
        // The rows aim at different columns: name, input text, description and example, then at no
        // match.
        QTest::addColumn<QString>("text");
        QTest::newRow("rating") << "rating";
        QTest::newRow("DAYS, in the input column") << "DAYS";
        QTest::newRow("a description word") << "series";
        QTest::newRow("an example value") << "Pocket Editions";
        QTest::newRow("nothing") << "zzzz-no-field";
    }

    // Only the groups holding a match stay, with every matching field, open.
    void fieldFilter()
    {
        QFETCH(QString, text);
        DialogFixture f;
        f.filter->setText(text);
        const auto expected = expectedFields(text);
        // Compared with no wait after setText(), so the filter has to act within the text change
        // itself.
        QCOMPARE(f.shownFields(), expected);
        QVERIFY(f.allExpanded());
        if (text == QLatin1String("DAYS")) {
            // The days fields are found by their input text, not their name.
            QVERIFY(!expected.isEmpty());
            for (const auto &[group, names] : expected)
                for (const QString &name : names)
                    QVERIFY2(!name.contains(text, Qt::CaseInsensitive), qPrintable(name));
        }
        // Clearing brings every group back, open.
        f.filter->clear();
        QCOMPARE(f.shownFields(), expectedFields(QString()));
        QVERIFY(f.allExpanded());
    }

    void copyQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("quoted") << "tags:\"to review\"";
        QTest::newRow("grouped") << "(publisher:ExamplePress OR publisher:StoryHouse) read:false";
    }

    void copyQuery()
    {
        QFETCH(QString, query);
        DialogFixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog, TestSupport::windowWaitMs));
        // The examples page must be current before item positions are read, so that the tree is
        // laid out.
        f.tabs->setCurrentIndex(2);
        // A known other text, so the last comparison can pass only if the query was really copied.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTreeWidgetItem *item = f.exampleItem(query);
        QVERIFY(item);
        const QPoint point = f.examples->visualItemRect(item).center();

        bool menuShown = false;
        QString entry;
        // Queued before the signal is emitted, since the menu is expected to hold up the emit in
        // its own event loop, where this timer fires. The captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuShown = true;
            entry = menu->actions().value(0) ? menu->actions().first()->text() : QString();
            // Down selects the first entry and Return triggers it, which also closes the menu and
            // lets the emit return.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        emit f.examples->customContextMenuRequested(point);
        QVERIFY(menuShown);
        QCOMPARE(entry, QStringLiteral("Copy query"));
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), query);
    }

    // Group titles and empty space have no query: no menu opens.
    void noMenuWithoutQuery()
    {
        DialogFixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog, TestSupport::windowWaitMs));
        f.tabs->setCurrentIndex(2);
        const QTreeWidgetItem *title = f.examples->topLevelItem(0);
        QCOMPARE(title->text(0), QStringLiteral("Common filters"));
        // The second point lies 3 pixels above the viewport's bottom edge, so the rows must end
        // before it: at a height of 400, y is 397.
        for (const QPoint &point : { f.examples->visualItemRect(title).center(),
                                     QPoint(10, f.examples->viewport()->height() - 3) }) {
            bool menuShown = false;
            QTimer::singleShot(0, [&] {
                if (QWidget *popup = QApplication::activePopupWidget()) {
                    menuShown = true;
                    // Closing an unexpected menu ends its event loop, so the case fails instead of
                    // hanging.
                    popup->close();
                }
            });
            emit f.examples->customContextMenuRequested(point);
            // With no menu nothing has run the timer yet. This wait lets it fire while menuShown,
            // which it captures by reference, still exists.
            QTest::qWait(20);
            QVERIFY(!menuShown);
        }
    }

    void closeButtonCloses()
    {
        // Lives on the stack, so closing must not delete it, and its visibility can still be read
        // afterwards.
        SearchSyntaxDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestSupport::windowWaitMs));
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->buttons().size(), 1);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }
};

// Creates the application object that widgets need, then runs the private slots, those with a
// _data partner once per row.
QTEST_MAIN(TestSearchSyntaxDialog)
#include "tst_searchsyntaxdialog.moc"
