#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QListWidget;
class QSplitter;
class QStackedWidget;

// The body of an options dialog: a list of sections beside the stacked pages,
// the page of the selected section shown. The list is as wide as its longest
// title needs (at least 140 px); the pages get between 400 and 530 px.
class TessarySettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TessarySettingsWidget(QWidget *parent = nullptr);

    // Adds the page with its list entry and returns the page's index; the
    // first section added becomes the selected one.
    int addSection(QWidget *page, const QString &title, const QIcon &icon = QIcon());

    QSize sizeHint() const override;

    QListWidget *sectionList() const { return m_sections; }
    QStackedWidget *pages() const { return m_pages; }
    QSplitter *splitter() const { return m_splitter; }

private:
    int listWidth() const;
    int pageWidth() const;

    QListWidget *m_sections;
    QStackedWidget *m_pages;
    QSplitter *m_splitter;
};
