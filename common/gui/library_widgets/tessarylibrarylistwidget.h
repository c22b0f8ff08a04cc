#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class TessaryLibraryItemWidget;

// The side bar's list of libraries, in the natural order of their names, one
// of them current. The owner adds the actions of the library menu to this
// widget; they form its context menu and the current item's options menu.
class TessaryLibraryListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TessaryLibraryListWidget(QWidget *parent = nullptr);

    // In display order; owned by the list.
    const QList<TessaryLibraryItemWidget *> &items() const { return m_items; }

signals:
    void currentIndexChanged(const QString &text);

public slots:
    // Empty while no item is current.
    QString currentText();
    // Exact, case-sensitive; -1 when no item has that name.
    int findText(const QString &text);
    // Announces the item even when it is already current; out-of-range
    // indexes are ignored.
    void setCurrentIndex(int index);
    void addItem(const QString &name, const QString &path);
    int currentIndex();
    void removeItem(int index);
    void showContextMenu();
    // Moves the current item to its new place without announcing it.
    void renameCurrentLibrary(const QString &newName);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Where a name goes: after every name that does not sort after it.
    int sortedPosition(const QString &name) const;
    void insertItem(int position, TessaryLibraryItemWidget *item);

    int m_currentIndex = -1;
    QList<TessaryLibraryItemWidget *> m_items;
    QVBoxLayout *m_layout;
};
