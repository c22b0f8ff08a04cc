#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class HeaderModel;
class QIcon;
class QLabel;
struct HeaderColors;

// The strip above the side bar: the application icon and "Tessary Library"
// on the left, the options, server and help buttons on the right; with the
// title hidden, only the buttons, from the left. Children are placed by hand.
class SidebarHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarHeader(HeaderModel *model, QWidget *parent = nullptr);

    void setTitleVisible(bool show);
    bool isTitleVisible() const { return m_showTitle; }
    void applyHeaderColors(const HeaderColors &colors, const QIcon &icon);

    QLabel *iconLabel() const { return m_iconLabel; }
    QLabel *titleLabel() const { return m_titleLabel; }
    const QList<QWidget *> &buttons() const { return m_buttons; }
    QColor backgroundColor() const { return m_backgroundColor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutChildren();

    QColor m_backgroundColor;
    QLabel *m_iconLabel;
    QLabel *m_titleLabel;
    QList<QWidget *> m_buttons;
    bool m_showTitle = true;
};
