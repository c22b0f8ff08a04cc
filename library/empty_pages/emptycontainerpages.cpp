/*
 * Sets the texts and themed pictures of the empty pages. Their constructors arrange the labels
 * first and call followTheme() last, which leads to the page's own applyTheme(); that styles the
 * title and then sets the picture. The folder, reading list and search pages have a fixed picture,
 * while the label and special list pages depend on a colour or kind chosen from outside.
 */
#include "empty_pages/emptycontainerpages.h"

#include <QLabel>

EmptyFolderWidget::EmptyFolderWidget(QWidget *parent)
    : EmptyContainerInfo(parent)
{
    setUpDefaultLayout();
    titleLabel->setText(tr("This folder doesn't contain comics yet"));
    followTheme();
}

void EmptyFolderWidget::applyTheme(const Theme &current)
{
    applyTitleTheme(current);
    iconLabel->setPixmap(current.emptyContainer.emptyFolderImage);
}

EmptyListFolderWidget::EmptyListFolderWidget(QWidget *parent)
    : EmptyContainerInfo(parent)
{
    setUpDefaultLayout();
    titleLabel->setText(tr("This folder is empty"));
    followTheme();
}

void EmptyListFolderWidget::applyTheme(const Theme &current)
{
    applyTitleTheme(current);
    iconLabel->setPixmap(current.emptyContainer.emptyFolderImage);
}

EmptyReadingListWidget::EmptyReadingListWidget(QWidget *parent)
    : EmptyContainerInfo(parent)
{
    setUpDefaultLayout();
    titleLabel->setText(tr("This reading list does not contain any comics yet"));
    followTheme();
}

void EmptyReadingListWidget::applyTheme(const Theme &current)
{
    applyTitleTheme(current);
    iconLabel->setPixmap(current.emptyContainer.emptyReadingListImage);
}

NoSearchResultsWidget::NoSearchResultsWidget(QWidget *parent)
    : EmptyContainerInfo(parent)
{
    setUpDefaultLayout();
    titleLabel->setText(tr("No results"));
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    followTheme();
}

void NoSearchResultsWidget::applyTheme(const Theme &current)
{
    applyTitleTheme(current);
    iconLabel->setPixmap(current.emptyContainer.noSearchResultsImage);
}

EmptyLabelWidget::EmptyLabelWidget(QWidget *parent)
    : EmptyContainerInfo(parent)
{
    setUpDefaultLayout();
    titleLabel->setText(tr("This label doesn't contain comics yet"));
    followTheme();
}

void EmptyLabelWidget::setColor(Tessary::LabelColors color)
{
    // Stored even when the current theme has no picture for it, so that a later theme which has
    // one can show it.
    m_color = color;
    const auto found = theme.emptyContainer.emptyLabelImages.constFind(color);
    if (found != theme.emptyContainer.emptyLabelImages.constEnd())
        iconLabel->setPixmap(*found);
}

void EmptyLabelWidget::applyTheme(const Theme &current)
{
    applyTitleTheme(current);
    // At construction the colour is not chosen yet; the manager sets it
    // before the page is first shown.
    if (followingTheme())
        setColor(m_color);
}

EmptySpecialListWidget::EmptySpecialListWidget(QWidget *parent)
    : EmptyContainerInfo(parent)
{
    setUpDefaultLayout();
    followTheme();
}

QPixmap EmptySpecialListWidget::pictureForKind(const Theme &theme, int kind)
{
    switch (kind) {
    case Favorites:
        return theme.emptyContainer.emptyFavoritesImage;
    case Reading:
        return theme.emptyContainer.emptyCurrentReadingsImage;
    case Recent:
        return theme.emptyContainer.currentlyReadingListImage;
    // None (0) and a number outside the enum, such as 7, both end here. A null pixmap set on a
    // label clears it, so callers that want to keep a picture must test the kind first.
    default:
        return QPixmap();
    }
}

void EmptySpecialListWidget::applyTheme(const Theme &current)
{
    applyTitleTheme(current);
    // Without the None test, a theme change before a kind is set would clear the label. With kind
    // 2, for example, the new theme's emptyCurrentReadingsImage replaces the old picture.
    if (followingTheme() && kind != None)
        iconLabel->setPixmap(pictureForKind(current, kind));
}
