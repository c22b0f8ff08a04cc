#pragma once

#include <QObject>
#include <QPointer>

class QQuickView;

// The information view's meeting points with its QML scene, each named once
// here: the cover flow "flow" with its signal currentCoverChanged(int), and
// the list "list" with its "currentIndex" property and its function
// restoreCurrentIndex(row). attach() looks the items up again after the
// scene was (re)loaded; while an item is missing the calls on it do nothing.
// An item without the signal or function is a scene out of step with this
// class, and the name is logged. Main thread only.
class InfoScene : public QObject
{
    Q_OBJECT

public:
    explicit InfoScene(QQuickView *view, QObject *parent = nullptr);

    // Drops the old items' connection and finds the items anew.
    void attach();
    void setListCurrentIndex(int row);
    void restoreCurrentIndex(int row);

signals:
    // The flow's current cover, relayed.
    void currentCoverChanged(int index);

private slots:
    void relayCurrentCover(int index);

private:
    QObject *item(const char *objectName) const;

    QQuickView *m_view;
    // Guarded: the scene owns them.
    QPointer<QObject> m_flow;
    QPointer<QObject> m_list;
};
