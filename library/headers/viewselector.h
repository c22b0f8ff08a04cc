#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QAction;
struct HeaderColors;

// The three view-mode buttons of the content header on a rounded plate; the
// actions form an exclusive group, so one button shows checked.
class ViewSelector : public QWidget
{
    Q_OBJECT

public:
    ViewSelector(QAction *gridViewAction, QAction *flowViewAction, QAction *infoViewAction, QWidget *parent = nullptr);

    void applyHeaderColors(const HeaderColors &colors);
    const QList<QWidget *> &buttons() const { return m_buttons; }
    QColor backgroundColor() const { return m_backgroundColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_buttons;
    QColor m_backgroundColor;
};
