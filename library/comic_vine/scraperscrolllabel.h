#pragma once

#include "gui/themes/themable.h"

#include <QScrollArea>

class QLabel;

// A word-wrapping rich-text label in a scroll area, for the descriptions
// Comic Vine sends. Their links are relative to the service's web site.
class ScraperScrollLabel
    : public QScrollArea
    , protected Themable
{
    Q_OBJECT
public:
    explicit ScraperScrollLabel(QWidget *parent = nullptr);

    QLabel *label() const { return m_textLabel; }
    QString text() const;

    // The address a link of a description stands for, or an invalid address
    // when it is not one to hand to the browser (only http and https are).
    static QUrl linkTarget(const QString &link);

public slots:
    void setText(const QString &text);
    void setAltText(const QString &text);
    void openLink(const QString &link);

protected:
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_textLabel;
};
