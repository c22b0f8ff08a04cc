/*
 * Asks a yes or no question with two radio buttons, which themselves hold the answer read by
 * getYes() and set by setYes().
 */
#include "seriesquestion.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

SeriesQuestion::SeriesQuestion(QWidget *parent)
    : QWidget(parent)
    , m_questionLabel(new QLabel(
              tr("You are trying to get information for various comics at once. Are they part of the same series?"),
              this))
    , m_yes(new QRadioButton(tr("yes"), this))
    , m_no(new QRadioButton(tr("no"), this))
{
    m_questionLabel->setWordWrap(true);
    // One button is checked from the start, so there is an answer even if the user touches
    // nothing.
    m_yes->setChecked(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(35);
    layout->addWidget(m_questionLabel);
    layout->addWidget(m_yes);
    layout->addWidget(m_no);
    layout->addStretch();
    initTheme(this);
}

bool SeriesQuestion::getYes() const
{
    return m_yes->isChecked();
}

// Checks the wanted button instead of unchecking the other: radio buttons under one parent are
// exclusive, so the other clears itself.
void SeriesQuestion::setYes(bool yes)
{
    (yes ? m_yes : m_no)->setChecked(true);
}

void SeriesQuestion::applyTheme(const Theme &current)
{
    m_questionLabel->setStyleSheet(current.metadataScraperDialog.labelStyleSheet);
    m_yes->setStyleSheet(current.metadataScraperDialog.radioButtonStyleSheet);
    m_no->setStyleSheet(current.metadataScraperDialog.radioButtonStyleSheet);
}
