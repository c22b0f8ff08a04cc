/*
 * Declares a question page that keeps no answer flag of its own: the state of its two radio
 * buttons is the answer, read and changed through one bool.
 */
#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

class QLabel;
class QRadioButton;

// Asks whether the comics selected together belong to one series.
class SeriesQuestion
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    explicit SeriesQuestion(QWidget *parent = nullptr);

    bool getYes() const;
    void setYes(bool yes);

    QRadioButton *yesButton() const { return m_yes; }
    QRadioButton *noButton() const { return m_no; }

protected:
    void applyTheme(const Theme &current) override;

private:
    QLabel *m_questionLabel;
    QRadioButton *m_yes;
    QRadioButton *m_no;
};
