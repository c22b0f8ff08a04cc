/*
 * Exercises the titled tool bar, the two field editors, the cover label, the settings widget and
 * the drop shadow label. Focus and drop events are built by hand and sent straight to the widget,
 * so their reason and data are exact and the effect can be checked as soon as the call returns.
 * Tests that need visibility, clicks, typing or a settled layout show the widget first and wait
 * for its window. The drop shadow is judged by counting pixels in a grabbed image.
 */
#include "gui/widgets/busyindicator.h"
#include "gui/widgets/coverlabel.h"
#include "gui/widgets/dropshadowlabel.h"
#include "gui/widgets/tessaryfieldedit.h"
#include "gui/widgets/tessaryfieldplaintextedit.h"
#include "gui/widgets/tessarysettingswidget.h"
#include "gui/widgets/tessarytitledtoolbar.h"
#include "support/windowwait.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

// Each test makes its widgets on its own stack, so no state passes from one to the next.
class TestSharedWidgets : public QObject
{
    Q_OBJECT

private slots:
    void titledToolBarLayoutOrder();
    void titledToolBarMenuButton();
    void titledToolBarBusyIndicatorCancels();
    void titledToolBarTitle();
    void fieldEditFocus_data();
    void fieldEditFocus();
    void fieldEditClear();
    void fieldPlainTextEditFocus_data();
    void fieldPlainTextEditFocus();
    void fieldPlainTextEditClear();
    void fieldEditorsRestoreAction();
    void coverLabelDrops_data();
    void coverLabelDrops();
    void settingsWidgetWidths_data();
    void settingsWidgetWidths();
    void settingsWidgetSelection();
    void dropShadowLabelDrawsBoth();
};

namespace {

// A page that asks for the given width.
class WidePage : public QWidget
{
public:
    explicit WidePage(int width) : m_width(width) { }
    // Only the width varies. The fixed height of 300 is the lower bound that the settings widget's
    // size hint is tested against.
    QSize sizeHint() const override { return {m_width, 300}; }

private:
    int m_width;
};

// Delivers the event without moving the real keyboard focus, so the test needs no active window
// and can choose any reason.
void sendFocusIn(QWidget *widget, Qt::FocusReason reason)
{
    QFocusEvent event(QEvent::FocusIn, reason);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

void TestSharedWidgets::titledToolBarLayoutOrder()
{
    TessaryTitledToolBar bar(QStringLiteral("FOLDERS"));
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    bar.addAction(&first);
    bar.addSepartor();
    bar.addAction(&second);

    auto *layout = qobject_cast<QHBoxLayout *>(bar.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 6, 0));
    QCOMPARE(layout->spacing(), 0);
    // Title, busy indicator, stretch, button, gap, separator, gap, button: the items after the
    // stretch follow the order of the add calls.
    QCOMPARE(layout->count(), 8);
    QCOMPARE(layout->itemAt(0)->widget(), bar.titleLabel());
    QCOMPARE(layout->itemAt(1)->widget(), bar.busyIndicator());
    // Hidden, but still item 1 of the layout, so showing it doesn't shift the indexes. isHidden()
    // is asked because isVisible() would be false for any child of a bar that isn't shown.
    QVERIFY(bar.busyIndicator()->isHidden());
    QVERIFY(layout->itemAt(2)->spacerItem());
    // The stretch takes the spare width and pushes the buttons to the far end.
    QVERIFY(layout->itemAt(2)->expandingDirections() & Qt::Horizontal);

    auto *firstButton = qobject_cast<QToolButton *>(layout->itemAt(3)->widget());
    QVERIFY(firstButton);
    QCOMPARE(firstButton->defaultAction(), &first);
    QCOMPARE(firstButton->size(), QSize(24, 24));
    QCOMPARE(firstButton->iconSize(), QSize(16, 16));

    // With the gap on the other side, two buttons stand 6 + 1 + 6 = 13 pixels apart.
    QCOMPARE(layout->itemAt(4)->spacerItem()->sizeHint().width(), 6);
    QWidget *separator = layout->itemAt(5)->widget();
    QVERIFY(separator);
    // Equal minimum and maximum fix the line at 1 by 14, whatever height the bar gets.
    QCOMPARE(separator->minimumSize(), QSize(1, 14));
    QCOMPARE(separator->maximumSize(), QSize(1, 14));
    QCOMPARE(layout->itemAt(5)->alignment(), Qt::AlignVCenter);
    // Only the start is compared, which leaves the colour itself free to change.
    QVERIFY(separator->styleSheet().startsWith(QStringLiteral("QWidget {background-color:#")));
    QCOMPARE(layout->itemAt(6)->spacerItem()->sizeHint().width(), 6);

    auto *secondButton = qobject_cast<QToolButton *>(layout->itemAt(7)->widget());
    QVERIFY(secondButton);
    QCOMPARE(secondButton->defaultAction(), &second);
    QCOMPARE(bar.minimumHeight(), 25);
}

void TestSharedWidgets::titledToolBarMenuButton()
{
    TessaryTitledToolBar bar(QStringLiteral("LISTS"));
    QAction withMenu(QStringLiteral("Add"));
    QMenu menu;
    // The action has its menu before the bar sees it, so the button can be set up for a menu when
    // it is made.
    withMenu.setMenu(&menu);
    bar.addAction(&withMenu);
    auto *button = bar.findChild<QToolButton *>();
    QVERIFY(button);
    // A press opens the menu at once instead of triggering the action. The style sheet checked
    // next hides the small arrow Qt would draw.
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(button->styleSheet(), QStringLiteral("QToolButton::menu-indicator { image: none; }"));
}

void TestSharedWidgets::titledToolBarBusyIndicatorCancels()
{
    TessaryTitledToolBar bar(QStringLiteral("LIBRARIES"));
    bar.resize(300, 25);
    // A child counts as visible only when its ancestors are, so the bar has to be on screen for
    // the checks below.
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar, TestSupport::windowWaitMs));
    QSignalSpy spy(&bar, &TessaryTitledToolBar::cancelOperationRequested);
    bar.showBusyIndicator();
    QVERIFY(bar.busyIndicator()->isVisible());
    // The click lands on the indicator, but the request to cancel comes from the bar, so users of
    // the bar need not connect to the indicator.
    QTest::mouseClick(bar.busyIndicator(), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    bar.hideBusyIndicator();
    QVERIFY(!bar.busyIndicator()->isVisible());
}

void TestSharedWidgets::titledToolBarTitle()
{
    TessaryTitledToolBar bar(QStringLiteral("Libraries"));
    QCOMPARE(bar.titleLabel()->text(), QStringLiteral("Libraries"));
    bar.setTitle(QStringLiteral("Reading lists"));
    QCOMPARE(bar.titleLabel()->text(), QStringLiteral("Reading lists"));
}

void TestSharedWidgets::fieldEditFocus_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<QString>("placeholder");

    // Only a click takes the hint away; arriving by keyboard or by code keeps it.
    QTest::newRow("click") << Qt::MouseFocusReason << QString();
    QTest::newRow("tab") << Qt::TabFocusReason << QStringLiteral("Click to overwrite");
    QTest::newRow("back tab") << Qt::BacktabFocusReason << QStringLiteral("Click to overwrite");
    QTest::newRow("other") << Qt::OtherFocusReason << QStringLiteral("Click to overwrite");
}

void TestSharedWidgets::fieldEditFocus()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(QString, placeholder);

    TessaryFieldEdit edit;
    QCOMPARE(edit.placeholderText(), QStringLiteral("Click to overwrite"));
    QVERIFY(!edit.isModified());
    sendFocusIn(&edit, reason);
    QCOMPARE(edit.placeholderText(), placeholder);
    // The hint is a placeholder and never becomes the field's text, so an untouched field reads as
    // empty.
    QCOMPARE(edit.text(), QString());
}

void TestSharedWidgets::fieldEditClear()
{
    TessaryFieldEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit, TestSupport::windowWaitMs));
    sendFocusIn(&edit, Qt::MouseFocusReason);
    // Typed rather than set, because setText() would leave the modified flag false.
    QTest::keyClicks(&edit, QStringLiteral("Batman"));
    QVERIFY(edit.isModified());
    QCOMPARE(edit.placeholderText(), QString());
    edit.clear();
    QCOMPARE(edit.text(), QString());
    QCOMPARE(edit.placeholderText(), QStringLiteral("Click to overwrite"));
    // After clear() the field counts as untouched again, with the hint back and the flag lowered,
    // although the user had typed in it.
    QVERIFY(!edit.isModified());
}

void TestSharedWidgets::fieldPlainTextEditFocus_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<QString>("text");

    QTest::newRow("click") << Qt::MouseFocusReason << QString();
    // Unlike the single-line editor, this one also empties itself when reached with Tab; focus
    // given for another reason leaves the hint.
    QTest::newRow("tab") << Qt::TabFocusReason << QString();
    QTest::newRow("other") << Qt::OtherFocusReason << QStringLiteral("Click to overwrite");
}

void TestSharedWidgets::fieldPlainTextEditFocus()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(QString, text);

    TessaryFieldPlainTextEdit edit;
    // Here the hint is the document's own text. toPlainText() on an untouched field therefore
    // returns the hint, not an empty string, and callers must allow for that.
    QCOMPARE(edit.toPlainText(), QStringLiteral("Click to overwrite"));
    sendFocusIn(&edit, reason);
    QCOMPARE(edit.toPlainText(), text);

    // Text of the user's own is never taken away.
    edit.setPlainText(QStringLiteral("A synopsis"));
    sendFocusIn(&edit, Qt::MouseFocusReason);
    QCOMPARE(edit.toPlainText(), QStringLiteral("A synopsis"));
}

void TestSharedWidgets::fieldPlainTextEditClear()
{
    TessaryFieldPlainTextEdit edit;
    edit.setPlainText(QStringLiteral("A synopsis"));
    // Raised by hand, so the last check shows clear() lowering the flag rather than finding it
    // never set.
    edit.document()->setModified(true);
    edit.clear();
    QCOMPARE(edit.toPlainText(), QStringLiteral("Click to overwrite"));
    QVERIFY(!edit.document()->isModified());
}

void TestSharedWidgets::fieldEditorsRestoreAction()
{
    TessaryFieldEdit line;
    TessaryFieldPlainTextEdit plain;
    for (QWidget *editor : {static_cast<QWidget *>(&line), static_cast<QWidget *>(&plain)}) {
        // Each editor has its own member of this name, so the choice is made by address while the
        // checks are shared.
        QAction *action = editor == &line ? line.restoreAction : plain.restoreAction;
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Restore to default"));
        // The editor owns the action, which is deleted along with it.
        QCOMPARE(action->parent(), editor);
        QVERIFY(editor->actions().contains(action));
    }
}

void TestSharedWidgets::coverLabelDrops_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("image") << "cover.png" << true;
    QTest::newRow("upper-case image") << "COVER.JPG" << true;
    QTest::newRow("text file") << "readme.txt" << false;
}

void TestSharedWidgets::coverLabelDrops()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    // The file stays empty: acceptance is expected from the name alone, in either letter case.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    Tessary::CoverLabel label;
    QVERIFY(label.acceptDrops());
    QSignalSpy spy(&label, &Tessary::CoverLabel::imageDropped);
    // The events only point to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});

    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so a true afterwards can only come from the label's handler.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&label, &enter);
    QCOMPARE(enter.isAccepted(), accepted);

    // Sent even when the enter event was refused. For readme.txt the label must refuse again by
    // itself and emit nothing.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&label, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    QCOMPARE(spy.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(spy.at(0).at(0).toString(), path);
}

void TestSharedWidgets::settingsWidgetWidths_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("pageWidth");

    // The three rows show the page width held between 400 and 530: 700 comes down to 530, 300 goes
    // up to 400, and 450 is kept.
    QTest::newRow("wide pages") << 700 << 530;
    QTest::newRow("narrow pages") << 300 << 400;
    QTest::newRow("in between") << 450 << 450;
}

void TestSharedWidgets::settingsWidgetWidths()
{
    QFETCH(int, wanted);
    QFETCH(int, pageWidth);

    TessarySettingsWidget widget;
    widget.addSection(new WidePage(wanted), QStringLiteral("General"));
    widget.addSection(new WidePage(wanted), QStringLiteral("Page Flow"));
    // The list takes its widest title plus 32 pixels, but never less than 140.
    const int listWidth = qMax(140, widget.sectionList()->sizeHintForColumn(0) + 32);
    // The width asked for is the splitter handle, the list and the page side by side.
    QCOMPARE(widget.sizeHint().width(), widget.splitter()->handleWidth() + listWidth + pageWidth);
    QVERIFY(widget.sizeHint().height() >= 300);
    // Shown at the size it asks for, the split is the one it set.
    widget.resize(widget.sizeHint());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestSupport::windowWaitMs));
    QCOMPARE(widget.splitter()->sizes(), (QList<int>{listWidth, pageWidth}));

    // A long title widens the list beyond its minimum.
    widget.addSection(new WidePage(wanted), QStringLiteral("A section with a very long title indeed"));
    const int wider = widget.sectionList()->sizeHintForColumn(0) + 32;
    // Makes sure the new title is past the minimum, so the formula below can do without qMax().
    QVERIFY(wider > 140);
    QCOMPARE(widget.sizeHint().width(), widget.splitter()->handleWidth() + wider + pageWidth);
}

void TestSharedWidgets::settingsWidgetSelection()
{
    TessarySettingsWidget widget;
    // addSection() returns the new row, and the first section added becomes the current one.
    QCOMPARE(widget.addSection(new QWidget, QStringLiteral("General")), 0);
    QCOMPARE(widget.sectionList()->currentRow(), 0);
    QCOMPARE(widget.addSection(new QWidget, QStringLiteral("Shortcuts")), 1);
    // Later sections must not move the selection.
    QCOMPARE(widget.sectionList()->currentRow(), 0);
    QCOMPARE(widget.pages()->currentIndex(), 0);
    // The list drives the pages: choosing a row switches the page with the same index.
    widget.sectionList()->setCurrentRow(1);
    QCOMPARE(widget.pages()->currentIndex(), 1);
    QCOMPARE(widget.addSection(new QWidget, QStringLiteral("Image adjustment")), 2);
    // Adding a section keeps the user's row 1 and doesn't fall back to the first.
    QCOMPARE(widget.sectionList()->currentRow(), 1);
    QCOMPARE(widget.sectionList()->item(2)->text(), QStringLiteral("Image adjustment"));
    // Neither side can be dragged down to nothing, so the list and the page both stay reachable.
    QVERIFY(!widget.splitter()->isCollapsible(0));
    QVERIFY(!widget.splitter()->isCollapsible(1));
}

void TestSharedWidgets::dropShadowLabelDrawsBoth()
{
    DropShadowLabel label(QStringLiteral("WWWW"));
    // Until a colour is set, color() returns an invalid QColor, which callers can test for.
    QVERIFY(!label.color().isValid());
    label.setColor(Qt::white);
    label.setDropShadowColor(Qt::black);
    // This dark red has a lightness of (128 + 0) / 2 = 64, well between the limits of 15 and 240.
    // The background is counted neither as white nor as black, so the counts come from the text
    // and its shadow.
    label.setStyleSheet(QStringLiteral("QLabel { background: rgb(128,0,0); font-size: 20px; }"));
    label.setAutoFillBackground(true);
    label.resize(120, 40);
    const QImage image = label.grab().toImage();
    int white = 0;
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 or 0. Blended edge pixels mostly fall between the limits and
            // add nothing.
            white += c.lightness() > 240;
            black += c.lightness() < 15;
        }
    }
    QVERIFY(white > 0);
    QVERIFY(black > 0);
}

QTEST_MAIN(TestSharedWidgets)
#include "tst_sharedwidgets.moc"
