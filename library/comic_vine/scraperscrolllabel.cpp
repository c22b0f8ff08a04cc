/*
 * Shows rich text in a scrolling label and opens its links through the desktop. A clicked link
 * goes from openLink to linkTarget, which resolves it against the site root and gives back an
 * empty address for one that must not be opened. The two text setters differ only in alignment:
 * left for descriptions, centred for notices.
 */
#include "scraperscrolllabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

namespace {

const QUrl siteRoot(QStringLiteral("https://comicvine.gamespot.com"));

} // namespace

ScraperScrollLabel::ScraperScrollLabel(QWidget *parent)
    : QScrollArea(parent)
    , m_textLabel(new QLabel(this))
{
    m_textLabel->setWordWrap(true);
    m_textLabel->setMinimumSize(168, 12);
    m_textLabel->setObjectName(QStringLiteral("description"));
    setWidget(m_textLabel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label keeps its default of not opening links itself, so a click has to pass the checks
    // in openLink.
    connect(m_textLabel, &QLabel::linkActivated, this, &ScraperScrollLabel::openLink);

    initTheme(this);
}

QString ScraperScrollLabel::text() const
{
    return m_textLabel->text();
}

void ScraperScrollLabel::setText(const QString &text)
{
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setText(text);
    // The scroll area does not resize its widget by default, so the label must take the size of
    // its new text itself.
    m_textLabel->adjustSize();
}

void ScraperScrollLabel::setAltText(const QString &text)
{
    m_textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_textLabel->setText(text);
    m_textLabel->adjustSize();
}

QUrl ScraperScrollLabel::linkTarget(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    // A relative link whose first segment holds "@" would have named another
    // host had it been glued to the site's address; such text is no link of
    // the site's own.
    if (url.isRelative() && !link.startsWith(QLatin1String("//"))
        && link.section(QLatin1Char('/'), 0, 0).contains(QLatin1Char('@')))
        return {};
    // A link with a scheme keeps its own host, while "/a/b" gains the scheme and host of the site.
    const QUrl target = siteRoot.resolved(url);
    // Checked after resolving, when relative links have a scheme too; a mailto or file link is
    // turned away here.
    const QString scheme = target.scheme();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || target.host().isEmpty())
        return {};
    return target;
}

void ScraperScrollLabel::openLink(const QString &link)
{
    const QUrl target = linkTarget(link);
    if (target.isValid())
        QDesktopServices::openUrl(target);
}

void ScraperScrollLabel::applyTheme(const Theme &current)
{
    m_textLabel->setStyleSheet(current.metadataScraperDialog.linkLabelStyleSheet);
    setStyleSheet(current.metadataScraperDialog.scrollAreaStyleSheet);
}
