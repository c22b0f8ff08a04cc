#pragma once

#include <QObject>

class QWidget;

// Tells assistive tools that a widget's list of children changed whenever
// one of its children is shown or hidden, for a widget whose accessible
// side lists its shown children only (ShownChildrenAccessible). Lives as the
// widget's child.
class ChildVisibilityWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ChildVisibilityWatcher(QWidget *watched);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchChild(QObject *child);
    void announce();

    QWidget *m_watched = nullptr;
};
