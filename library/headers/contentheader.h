#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class HeaderModel;
class QLabel;
class QToolButton;
class TessarySearchLineEdit;
class ViewSelector;
struct HeaderColors;

// The strip above the comics views: back and forward, the shown folder's
// name, the search field, the view selector and the full-screen button,
// placed by hand on every resize. Keeps the given width free on the right
// for the window's caption buttons.
class ContentHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ContentHeader(HeaderModel *model, QWidget *parent = nullptr);

    void setReservedRightWidth(int width);
    int reservedRightWidth() const { return m_reservedRightWidth; }
    // The controls; the rest of the header is background.
    QList<QWidget *> interactiveWidgets() const;
    void applyHeaderColors(const HeaderColors &colors);

    QToolButton *backButton() const { return m_backButton; }
    QToolButton *forwardButton() const { return m_forwardButton; }
    QToolButton *fullScreenButton() const { return m_fullScreenButton; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QString title() const { return m_title; }
    TessarySearchLineEdit *searchField() const { return m_searchField; }
    ViewSelector *viewSelector() const { return m_viewSelector; }
    QColor backgroundColor() const { return m_backgroundColor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    QColor m_backgroundColor;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    QToolButton *m_fullScreenButton = nullptr;
    QLabel *m_titleLabel = nullptr;
    QString m_title;
    TessarySearchLineEdit *m_searchField = nullptr;
    bool m_updatingSearchText = false;
    ViewSelector *m_viewSelector = nullptr;
    int m_reservedRightWidth = 0;
};
