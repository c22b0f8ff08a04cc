#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

class QLabel;

// The wizard's heading: a main title over a sub title naming what is tagged.
class TitleHeader
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    explicit TitleHeader(QWidget *parent = nullptr);

    QString title() const;
    QString subTitle() const;

public slots:
    void setTitle(const QString &title);
    void setSubTitle(const QString &title);
    void showButtons(bool show);

protected:
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_mainTitleLabel;
    QLabel *m_subTitleLabel;
};
