#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

class QLabel;
class ScraperCheckBox;
class ScraperLineEdit;

// The shape both search pages share: a request for information, the series
// to look for, and whether its name must match exactly.
class ScraperSearchPage
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    QString getVolumeInfo() const;
    void setVolumeInfo(const QString &volume);
    bool getExactMatch() const;
    void setExactMatch(bool exact);
    void clean();

    ScraperLineEdit *seriesEdit() const { return m_volume; }
    ScraperCheckBox *exactMatchCheck() const { return m_exactMatch; }

protected:
    ScraperSearchPage(const QString &request, QWidget *parent);
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_requestLabel;
    ScraperLineEdit *m_volume;
    ScraperCheckBox *m_exactMatch;
};
