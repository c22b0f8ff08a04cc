#include "gui/library_widgets/tessaryratingdelegate.h"

#include "gui/library_widgets/comicsviewroles.h"
#include "gui/library_widgets/ratingstars.h"
#include "gui/library_widgets/stareditor.h"
#include "gui/library_widgets/tessarytableview.h"

#include <QPainter>

TessaryRatingDelegate::TessaryRatingDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void TessaryRatingDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RatingStars stars(index.data(ComicsTable::ratingRole).toInt());

    QColor starColor(QStringLiteral("#E9BE0F"));
    QColor selectedStarColor(Qt::white);
    if (const auto *view = qobject_cast<const TessaryTableView *>(parent())) {
        starColor = view->tableTheme().starRatingColor;
        selectedStarColor = view->tableTheme().starRatingSelectedColor;
    }

    QStyledItemDelegate::paint(painter, option, index);
    if (option.state & QStyle::State_Editing)
        return;

    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->translate(option.rect.x(), option.rect.top() + (option.rect.height() - RatingStars::scale) / 2);
    painter->scale(RatingStars::scale, RatingStars::scale);
    for (int i = 0; i < stars.maxStarCount(); ++i) {
        if (i < stars.starCount()) {
            painter->setBrush(selected ? selectedStarColor : starColor);
            painter->drawPolygon(stars.starPolygon(), Qt::WindingFill);
        } else if (selected) {
            painter->setBrush(QColor(QStringLiteral("#ffffff")));
            painter->drawEllipse(QPointF(0.5, 0.5), 0.08, 0.08);
        }
        painter->translate(1.0, 0.0);
    }
    painter->restore();
}

QSize TessaryRatingDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return RatingStars().sizeHint();
}

QWidget *TessaryRatingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new StarEditor(parent);
    connect(editor, &StarEditor::editingFinished, this, &TessaryRatingDelegate::sendCloseEditor);
    connect(editor, &StarEditor::commitData, this, &TessaryRatingDelegate::sendCommitData);
    return editor;
}

void TessaryRatingDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *starEditor = qobject_cast<StarEditor *>(editor))
        starEditor->setStarRating(RatingStars(index.data(ComicsTable::ratingRole).toInt()));
}

void TessaryRatingDelegate::sendCloseEditor()
{
    emit closeEditor(qobject_cast<StarEditor *>(sender()), QAbstractItemDelegate::NoHint);
}

void TessaryRatingDelegate::sendCommitData()
{
    emit commitData(qobject_cast<StarEditor *>(sender()));
}
