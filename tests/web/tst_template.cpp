// The page template engine: variables, conditions with else parts, loops with
// their row renumbering, the warnings, markers without an end, and values
// that must not turn into markers or markup.

#include "web/template.h"

#include <QTest>

// The tests share no state: each builds its own Template from literal text. Resolving calls change
// that text in place and return how many markers or blocks they handled, so both the count and the
// resulting text are checked.
class TestTemplate : public QObject
{
    Q_OBJECT

private slots:
    // The count column is the number of blocks resolved, whichever part of them is kept: a block
    // that shrinks to nothing still counts as one.
    void conditions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");

        QTest::newRow("if else true") << "{if a}P{else a}Q{end a}" << true << "P" << 1;
        QTest::newRow("if else false") << "{if a}P{else a}Q{end a}" << false << "Q" << 1;
        QTest::newRow("ifnot true") << "<{ifnot a}P{end a}>" << true << "<>" << 1;
        QTest::newRow("ifnot false") << "<{ifnot a}P{end a}>" << false << "<P>" << 1;
        QTest::newRow("ifnot else true") << "{ifnot a}P{else a}Q{end a}" << true << "Q" << 1;
        QTest::newRow("if without else false") << "x{if a}P{end a}y" << false << "xy" << 1;
        // One call resolves the if and the ifnot blocks of a name together. With true, the first
        // two keep their text and the third vanishes, giving "1-2-" and a count of 3.
        QTest::newRow("two blocks and an ifnot") << "{if a}1{end a}-{if a}2{end a}-{ifnot a}3{end a}" << true
                                                 << "1-2-" << 3;
        // An else marker divides a block only when it stands before the end marker; behind it, it
        // is ordinary text and stays.
        QTest::newRow("else after the end does not divide")
                << "{if a}P{end a}{else a}Q" << true << "P{else a}Q" << 1;
        QTest::newRow("other names are left alone") << "{if b}P{end b}{if a}Q{end a}" << true << "{if b}P{end b}Q" << 1;
        QTest::newRow("name with dots") << "{if Library0.Flag}on{end Library0.Flag}" << true << "on" << 1;
    }

    void conditions()
    {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QFETCH(QString, expected);
        QFETCH(int, count);

        Template page(text, QStringLiteral("Test"));
        // The name is derived from the text instead of having a column of its own, so a new row
        // must use either "a" or "Library0.Flag".
        const QString name = text.contains(QStringLiteral("Library0.Flag")) ? QStringLiteral("Library0.Flag")
                                                                            : QStringLiteral("a");
        QCOMPARE(page.resolveCondition(name, value), count);
        QCOMPARE(QString(page), expected);
    }

    void loops()
    {
        const QString text = QStringLiteral("{loop r}[{r.v}]{else r}none{end r}");
        Template none(text, QStringLiteral("Test"));
        // The return value counts loop blocks, not rows: it is 1 here with no rows and also 1 for
        // two rows below.
        QCOMPARE(none.expandLoop(QStringLiteral("r"), 0), 1);
        QCOMPARE(QString(none), QStringLiteral("none"));

        Template two(text, QStringLiteral("Test"));
        QCOMPARE(two.expandLoop(QStringLiteral("r"), 2), 1);
        // Each copy gets its row index directly after the loop name, so {r.v} turns into {r0.v}
        // and {r1.v}, which are then filled like any other variable.
        QCOMPARE(QString(two), QStringLiteral("[{r0.v}][{r1.v}]"));
        QCOMPARE(two.substitute(QStringLiteral("r0.v"), QStringLiteral("7")), 1);
        QCOMPARE(two.substitute(QStringLiteral("r1.v"), QStringLiteral("8")), 1);
        QCOMPARE(QString(two), QStringLiteral("[7][8]"));

        // Every row marker form is renumbered; the else part goes when there are rows.
        Template forms(QStringLiteral("{loop L}{if L.a}A{else L.a}B{end L.a}{ifnot L.b}C{end L.b}{loop L.c}D{end L.c}"
                                      "{else L}empty{end L}"),
                       QStringLiteral("Test"));
        // Twelve rows take the index to two digits, with L11 as the last row.
        QCOMPARE(forms.expandLoop(QStringLiteral("L"), 12), 1);
        QVERIFY(forms.contains(QStringLiteral("{if L11.a}A{else L11.a}B{end L11.a}{ifnot L11.b}C{end L11.b}{loop L11.c}")));
        QVERIFY(!forms.contains(QStringLiteral("empty")));
        QCOMPARE(forms.resolveCondition(QStringLiteral("L10.a"), false), 1);
        // Only row 10 was resolved, to its else text B, so that B follows straight after the
        // untouched end of row 9.
        QVERIFY(forms.contains(QStringLiteral("{loop L9.c}D{end L9.c}B{ifnot L10.b}")));

        // Two blocks of one name are expanded by one call; no separator between copies.
        Template pair(QStringLiteral("<{loop A}a{A.x}{end A}|{loop A}b{end A}>"), QStringLiteral("Test"));
        // The result is 2 because two blocks were expanded, which is independent of the two rows
        // asked for.
        QCOMPARE(pair.expandLoop(QStringLiteral("A"), 2), 2);
        QCOMPARE(QString(pair), QStringLiteral("<a{A0.x}a{A1.x}|bb>"));

        // A negative count is no repetition.
        Template negative(QStringLiteral("{loop r}x{end r}"), QStringLiteral("Test"));
        QCOMPARE(negative.expandLoop(QStringLiteral("r"), -3), 1);
        QCOMPARE(QString(negative), QString());
    }

    void variables()
    {
        Template page(QStringLiteral("{x}-{x}-{xy}"), QStringLiteral("Test"));
        // The value looks like the marker it replaces. Inserted text is not searched again, so the
        // call ends with a count of 2, and {xy} is untouched because the closing brace is part of
        // the match.
        QCOMPARE(page.substitute(QStringLiteral("x"), QStringLiteral("{x}")), 2);
        QCOMPARE(QString(page), QStringLiteral("{x}-{x}-{xy}"));

        Template empty(QStringLiteral("a{gone}b"), QStringLiteral("Test"));
        // An empty value still counts as a replacement and simply removes the marker.
        QCOMPARE(empty.substitute(QStringLiteral("gone"), QString()), 1);
        QCOMPARE(QString(empty), QStringLiteral("ab"));
    }

    void warnings()
    {
        // Warnings are off until setWarningsEnabled is called; a missing marker then shows only in
        // the return value of 0.
        Template quiet(QStringLiteral("text"), QStringLiteral("StatusPage"));
        QCOMPARE(quiet.substitute(QStringLiteral("os.port"), QStringLiteral("1")), 0);
        QCOMPARE(quiet.expandLoop(QStringLiteral("Library"), 2), 0);

        Template loud(QStringLiteral("text"), QStringLiteral("StatusPage"));
        loud.setWarningsEnabled(true);
        // ignoreMessage also acts as a check, since Qt Test fails the function if the announced
        // message never comes. The page name in it is the second constructor argument.
        QTest::ignoreMessage(QtWarningMsg, "Template: missing variable {os.port} in StatusPage");
        QCOMPARE(loud.substitute(QStringLiteral("os.port"), QStringLiteral("1")), 0);
        QTest::ignoreMessage(QtWarningMsg, "Template: missing condition {if saved} or {ifnot saved} in StatusPage");
        QCOMPARE(loud.resolveCondition(QStringLiteral("saved"), true), 0);
        QTest::ignoreMessage(QtWarningMsg, "Template: missing loop {loop Library} in StatusPage");
        QCOMPARE(loud.expandLoop(QStringLiteral("Library"), 1), 0);
        QCOMPARE(QString(loud), QStringLiteral("text"));
    }

    // A start marker without its end is reported even with warnings off, and
    // the call ends, leaving it and resolving the blocks after it.
    void unclosedBlocksEnd()
    {
        Template condition(QStringLiteral("{if a}open {ifnot a}P{end a}"), QStringLiteral("Page"));
        // "{if a}" finds "{end a}" of the ifnot block: the if pass takes it
        // and leaves the ifnot marker without an end.
        QTest::ignoreMessage(QtWarningMsg, "Template: missing condition end {end a} in Page");
        QCOMPARE(condition.resolveCondition(QStringLiteral("a"), true), 1);
        QCOMPARE(QString(condition), QStringLiteral("open {ifnot a}P"));

        Template unclosed(QStringLiteral("x{if a}y"), QStringLiteral("Page"));
        QTest::ignoreMessage(QtWarningMsg, "Template: missing condition end {end a} in Page");
        // A block without an end is not counted, so the result is 0 even though its start marker
        // was found.
        QCOMPARE(unclosed.resolveCondition(QStringLiteral("a"), true), 0);
        QCOMPARE(QString(unclosed), QStringLiteral("x{if a}y"));

        // The first start marker pairs with the only end marker, making the body "a{loop r}b". Two
        // rows copy that body twice, and each copy carries a start marker without an end.
        Template loop(QStringLiteral("{loop r}a{loop r}b{end r}"), QStringLiteral("Page"));
        QTest::ignoreMessage(QtWarningMsg, "Template: missing loop end {end r} in Page");
        // Each ignoreMessage call covers one message, so the two leftover markers need two calls.
        QTest::ignoreMessage(QtWarningMsg, "Template: missing loop end {end r} in Page");
        QCOMPARE(loop.expandLoop(QStringLiteral("r"), 2), 1);
        QCOMPARE(QString(loop), QStringLiteral("a{loop r}ba{loop r}b"));
    }

    // Escaped values are inert: no markup and no marker survives, so a value
    // filled first cannot plant a marker that a later call would fill.
    void escapedValuesStayText()
    {
        QCOMPARE(htmlEscapedValue(QStringLiteral("<a href=\"x\">Tom & 'Jerry'</a>")),
                 QStringLiteral("&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;"));

        Template page(QStringLiteral("<b>{Library0.Name}</b><i>{Library0.Path}</i>"), QStringLiteral("StatusPage"));
        // The order is the point: the name goes in first and holds the text of the marker filled
        // next. Its braces become &#123; and &#125;, so the second call finds only the real
        // {Library0.Path}.
        page.substitute(QStringLiteral("Library0.Name"), htmlEscapedValue(QStringLiteral("{Library0.Path}")));
        page.substitute(QStringLiteral("Library0.Path"), htmlEscapedValue(QStringLiteral("/comics")));
        QCOMPARE(QString(page), QStringLiteral("<b>&#123;Library0.Path&#125;</b><i>/comics</i>"));
    }

};

QTEST_GUILESS_MAIN(TestTemplate)
#include "tst_template.moc"
