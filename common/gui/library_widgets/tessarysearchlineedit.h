#pragma once

#include "gui/themes/themable.h"

#include <QLineEdit>
#include <QString>

class QLabel;
class QMenu;
class QToolButton;

// The search field of the library manager's content header: a search icon on
// the left, a clear button and an optional drop-down of search filters on the
// right, and every change of the text passed on as `filterChanged`.
class TessarySearchLineEdit
    : public QLineEdit
    , protected Themable
{
    Q_OBJECT

public:
    explicit TessarySearchLineEdit(QWidget *parent = nullptr);

    // Puts the menu on the filters button (null takes it away and hides the
    // button) and keeps the text clear of the button.
    void setFiltersMenu(QMenu *menu);
    // The content header's name for the same call.
    void setSearchMenu(QMenu *menu) { setFiltersMenu(menu); }

signals:
    void filterChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void applyTheme(const Theme &current) override;

private slots:
    void updateCloseButton(const QString &text);
    void processText(const QString &text);

private:
    void placeButtons();

    QToolButton *m_clearButton = nullptr;
    QToolButton *m_filtersButton = nullptr;
    QLabel *m_searchLabel = nullptr;
    int m_leftPadding = 0;
    int m_rightPadding = 0;
    int m_baseRightPadding = 0;
};
