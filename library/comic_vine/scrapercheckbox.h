/*
 * Check box for the scraper's pages that restyles itself through the Themable hook.
 */
#pragma once

#include "gui/themes/themable.h"

#include <QCheckBox>

class ScraperCheckBox
    : public QCheckBox
    , protected Themable
{
    Q_OBJECT
public:
    ScraperCheckBox(const QString &text, QWidget *parent);

protected:
    void applyTheme(const Theme &current) override;
};
