#pragma once

#include "gui/themes/themable.h"

#include <QLineEdit>

class QLabel;

// A line edit with its title inside, at the left; the text starts after it.
class ScraperLineEdit
    : public QLineEdit
    , protected Themable
{
    Q_OBJECT
public:
    explicit ScraperLineEdit(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_titleLabel;
};
