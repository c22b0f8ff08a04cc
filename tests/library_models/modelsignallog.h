/*
 * Turns the notifications of one model into lines of text, kept in the order they arrive. The
 * constructor subscribes lambdas that append to one shared list and name parents through a lookup
 * in the model; a test then takes the list after each step, which also empties it for the next.
 * Structure changes are noted from the signals sent before the change, so a parent is named as it
 * stood then.
 */
#pragma once

// Records the structure and data signals of an item model as short texts,
// naming each parent by its display text ("top" for the top level), so that
// a test compares the exact sequence a change emitted.

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>

class ModelSignalLog
{
public:
    // The model is also the context object, so the connections end with the model and not with
    // this log. The lambdas hold the address of the log, which must therefore stay alive and in
    // place while the model can still emit.
    explicit ModelSignalLog(QAbstractItemModel *model) : m_model(model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, model,
                         [this](const QModelIndex &p, int first, int last) {
                             entries << QStringLiteral("insert %1 %2-%3").arg(name(p)).arg(first).arg(last);
                         });
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, model,
                         [this](const QModelIndex &p, int first, int last) {
                             entries << QStringLiteral("remove %1 %2-%3").arg(name(p)).arg(first).arg(last);
                         });
        // Qt counts the target row in positions before the move, and the text keeps it so.
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, model,
                         [this](const QModelIndex &p, int first, int last, const QModelIndex &to, int row) {
                             entries << QStringLiteral("move %1 %2-%3 to %4 %5")
                                                .arg(name(p))
                                                .arg(first)
                                                .arg(last)
                                                .arg(name(to))
                                                .arg(row);
                         });
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                             // Roles keep the order the model gave. An empty list, by which Qt
                             // says that all roles may have changed, is written as [].
                             QStringList roleTexts;
                             for (int role : roles)
                                 roleTexts << QString::number(role);
                             entries << QStringLiteral("changed %1 %2,%3-%4,%5 [%6]")
                                                .arg(name(from.parent()))
                                                .arg(from.row())
                                                .arg(from.column())
                                                .arg(to.row())
                                                .arg(to.column())
                                                .arg(roleTexts.join(QLatin1Char(',')));
                         });
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, model,
                         [this] { entries << QStringLiteral("reset"); });
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, model,
                         [this] { entries << QStringLiteral("layout"); });
    }

    // The text comes from column 0 of the row, so an index in another column gives the same name.
    QString name(const QModelIndex &index) const
    {
        return index.isValid() ? m_model->data(index.siblingAtColumn(0)).toString() : QStringLiteral("top");
    }

    QStringList take()
    {
        const QStringList taken = entries;
        entries.clear();
        return taken;
    }

    QStringList entries;

private:
    QAbstractItemModel *m_model;
};
