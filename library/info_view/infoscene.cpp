/*
 * Finds two items of the loaded QML scene by object name and passes the current row between them
 * and C++. Outward, rows are written as a property or a function call; inward, the flow's signal
 * is relayed as currentCoverChanged().
 */
#include "info_view/infoscene.h"

#include "log/logger.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickView>
#include <QVariant>

InfoScene::InfoScene(QQuickView *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
}

QObject *InfoScene::item(const char *objectName) const
{
    QQuickItem *root = m_view->rootObject();
    return root ? root->findChild<QObject *>(QString::fromLatin1(objectName)) : nullptr;
}

void InfoScene::attach()
{
    // Without this, attaching twice to the same flow would relay each cover change twice.
    if (m_flow)
        disconnect(m_flow, nullptr, this, nullptr);
    m_flow = item("flow");
    m_list = item("list");
    if (!m_flow)
        return;
    // The signal is declared in QML, so it is found by its signature.
    const QMetaObject *flowMeta = m_flow->metaObject();
    const int signal = flowMeta->indexOfSignal("currentCoverChanged(int)");
    if (signal < 0) {
        QLOG_ERROR() << "Information scene: the item flow has no signal currentCoverChanged(int)";
        return;
    }
    // Both ends are looked up by text at run time, so renaming the slot would break the connection
    // without a compile error.
    const QMetaMethod relay = staticMetaObject.method(staticMetaObject.indexOfSlot("relayCurrentCover(int)"));
    connect(m_flow, flowMeta->method(signal), this, relay);
}

void InfoScene::relayCurrentCover(int index)
{
    emit currentCoverChanged(index);
}

void InfoScene::setListCurrentIndex(int row)
{
    if (m_list)
        m_list->setProperty("currentIndex", row);
}

void InfoScene::restoreCurrentIndex(int row)
{
    if (!m_list)
        return;
    // A QML function with untyped parameters takes them as QVariant, hence the wrapping.
    if (!QMetaObject::invokeMethod(m_list, "restoreCurrentIndex", Q_ARG(QVariant, QVariant(row))))
        QLOG_ERROR() << "Information scene: the item list has no function restoreCurrentIndex";
}
