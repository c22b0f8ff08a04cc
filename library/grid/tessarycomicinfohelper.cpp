/*
 * Writes a rating, read mark or favourite mark for one row through the comic model. The row number
 * first goes through rowIndex, and an invalid index ends the call without a change.
 */
#include "grid/tessarycomicinfohelper.h"

#include "models/comicmodel.h"

TessaryComicInfoHelper::TessaryComicInfoHelper(QObject *parent)
    : QObject(parent)
{
}

QModelIndex TessaryComicInfoHelper::rowIndex(int row) const
{
    // The scene may hand over a row of a card that is gone by now.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    return m_model->index(row, 0);
}

void TessaryComicInfoHelper::rate(int index, int rating)
{
    const QModelIndex row = rowIndex(index);
    // A valid index also means that m_model is set.
    if (row.isValid())
        m_model->updateRating(rating, row);
}

void TessaryComicInfoHelper::setRead(int index, bool read)
{
    const QModelIndex row = rowIndex(index);
    if (!row.isValid())
        return;
    m_model->setComicsRead({ row },
                           read ? Tessary::TessaryComicReadStatus::Read : Tessary::TessaryComicReadStatus::Unread);
}

void TessaryComicInfoHelper::addToFavorites(int index)
{
    const QModelIndex row = rowIndex(index);
    if (row.isValid())
        m_model->addComicsToFavorites(QModelIndexList { row });
}

void TessaryComicInfoHelper::removeFromFavorites(int index)
{
    const QModelIndex row = rowIndex(index);
    if (row.isValid())
        m_model->deleteComicsFromFavorites({ row });
}
