#pragma once

#include <QString>

class QFormLayout;
class QGroupBox;
class QLabel;
class QTreeWidgetItem;
class QWidget;

// The building blocks and the three pages of the search help. Texts are
// translated in the context "SearchSyntaxDialog"; queries and code samples
// stay as written.
namespace SearchSyntaxTabs {

// A selectable, framed sample in the fixed-pitch font.
QLabel *makeCodeLabel(const QString &text, QWidget *parent);
// A titled box with a description above a code sample.
QGroupBox *makeStepBox(const QString &title, const QString &description, const QString &code, QWidget *parent);
// A code sample beside what it does.
void addSyntaxRow(QFormLayout *layout, const QString &code, const QString &description);
// An example query under a group of the examples tree; the query is kept as
// column 0's Qt::UserRole data for copying.
QTreeWidgetItem *addExampleRow(QTreeWidgetItem *parentItem, const QString &query, const QString &description);

QWidget *createQuickGuideTab(QWidget *parent);
QWidget *createFieldsTab(QWidget *parent);
QWidget *createExamplesTab(QWidget *parent);

} // namespace SearchSyntaxTabs
