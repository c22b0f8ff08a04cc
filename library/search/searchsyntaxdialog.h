#pragma once

#include <QDialog>

class QPoint;
class QTreeWidget;

// The help window of the search language: a quick guide, every field the
// language knows with a filter, and example queries that can be copied.
// Changes nothing; its opener lets it delete itself when closed.
class SearchSyntaxDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SearchSyntaxDialog(QWidget *parent = nullptr);

private:
    void showExampleMenu(QTreeWidget *examples, const QPoint &point);
};
