/*
 * Puts a title label inside a line edit and pads the text so that it begins after the title. The
 * title's width depends on its style, so the padding is worked out whenever a theme is applied,
 * while a resize only centres the label again.
 */
#include "scraperlineedit.h"

#include <QLabel>
#include <QResizeEvent>

ScraperLineEdit::ScraperLineEdit(const QString &title, QWidget *parent)
    : QLineEdit(parent)
    , m_titleLabel(new QLabel(title, this))
{
    setFixedHeight(22);
    // Assistive tools get the title without mnemonic and colon: "&Series:" becomes "Series".
    setAccessibleName(QString(title).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
    initTheme(this);
}

void ScraperLineEdit::resizeEvent(QResizeEvent *event)
{
    const QSize size = m_titleLabel->sizeHint();
    m_titleLabel->setGeometry(6, (height() - size.height()) / 2, size.width(), size.height());
    QLineEdit::resizeEvent(event);
}

void ScraperLineEdit::applyTheme(const Theme &current)
{
    m_titleLabel->setStyleSheet(current.metadataScraperDialog.plainLabelStyleSheet);
    // The title's width counts in the style it now has.
    m_titleLabel->ensurePolished();
    // A title 40 pixels wide gives a padding of 46, the 6 being the label's left offset.
    const int padding = m_titleLabel->sizeHint().width() + 6;
    // An unthemed field (no theme built yet) has no template to fill.
    const QString sheet = current.metadataScraperDialog.lineEditStyleSheet;
    setStyleSheet(sheet.isEmpty() ? QString() : sheet.arg(padding));
    const QSize size = m_titleLabel->sizeHint();
    m_titleLabel->setGeometry(6, (height() - size.height()) / 2, size.width(), size.height());
}
