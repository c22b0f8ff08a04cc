#pragma once

#include "empty_pages/emptycontainerinfo.h"

#include "util/labelcolors.h"

#include <QPixmap>

// The content area's pages for sources without comics.

class EmptyFolderWidget : public EmptyContainerInfo
{
    Q_OBJECT

public:
    explicit EmptyFolderWidget(QWidget *parent = nullptr);

protected:
    void applyTheme(const Theme &current) override;
};

class EmptyListFolderWidget : public EmptyContainerInfo
{
    Q_OBJECT

public:
    explicit EmptyListFolderWidget(QWidget *parent = nullptr);

protected:
    void applyTheme(const Theme &current) override;
};

class EmptyReadingListWidget : public EmptyContainerInfo
{
    Q_OBJECT

public:
    explicit EmptyReadingListWidget(QWidget *parent = nullptr);

protected:
    void applyTheme(const Theme &current) override;
};

class NoSearchResultsWidget : public EmptyContainerInfo
{
    Q_OBJECT

public:
    explicit NoSearchResultsWidget(QWidget *parent = nullptr);

protected:
    void applyTheme(const Theme &current) override;
};

// Shows the label picture of its colour; the views manager sets the colour
// before it shows the page.
class EmptyLabelWidget : public EmptyContainerInfo
{
    Q_OBJECT

public:
    explicit EmptyLabelWidget(QWidget *parent = nullptr);

    // A colour the theme has no picture for keeps the picture shown.
    void setColor(Tessary::LabelColors color);
    Tessary::LabelColors color() const { return m_color; }

protected:
    void applyTheme(const Theme &current) override;

private:
    Tessary::LabelColors m_color = Tessary::red;
};

// The page of an empty favorites, reading or recent list. The views manager
// sets its kind, picture and text; a theme change renews the picture only.
class EmptySpecialListWidget : public EmptyContainerInfo
{
    Q_OBJECT

public:
    enum Kind { None = 0, Favorites = 1, Reading = 2, Recent = 3 };

    explicit EmptySpecialListWidget(QWidget *parent = nullptr);

    // The theme's picture of a kind; null for None and unknown kinds.
    static QPixmap pictureForKind(const Theme &theme, int kind);

    int kind = None;

protected:
    void applyTheme(const Theme &current) override;
};
