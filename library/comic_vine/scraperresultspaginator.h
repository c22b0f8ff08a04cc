#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The line under a result table: how many results the request has, which
// page of how many is shown, and the buttons to the previous and next page.
class ScraperResultsPaginator
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    explicit ScraperResultsPaginator(QWidget *parent = nullptr);

    // The word the count names ("volumes", "comics", "issues").
    void setItemsLabel(const QString &label);
    void updateFromResponse(const QString &json);
    int currentPage() const { return m_currentPage; }

    QLabel *numElementsLabel() const { return m_numElements; }
    QLabel *numPagesLabel() const { return m_numPages; }
    QToolButton *previousPageButton() const { return m_previousPage; }
    QToolButton *nextPageButton() const { return m_nextPage; }

signals:
    void loadNextPage();
    void loadPreviousPage();

protected:
    void applyTheme(const Theme &current) override;

private:
    QString m_itemsLabel = QStringLiteral("items");
    int m_currentPage = 0;
    QLabel *m_numElements;
    QLabel *m_numPages;
    QToolButton *m_previousPage;
    QToolButton *m_nextPage;
};
