/*
 * Shows the cover and description of one result row in a narrow column, and arranges that column
 * with a table and a paginator on a page. The loading texts go up first; the image bytes and the
 * detail JSON then come in separately, in either order, because each fills a label of its own. The
 * cover label's size limits are shared state: setCover fixes them to the image, and showLoading
 * releases them again.
 */
#include "scrapercoverpanel.h"

#include "scraperscrolllabel.h"

#include "log/logger.h"

#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QString greyed(const QString &text)
{
    return QStringLiteral("<font color='#AAAAAA'>%1</font>").arg(text);
}

QString styledLinks(QString html)
{
    // The style goes in right after the tag name, so the attributes that follow it, href among
    // them, stay as they were.
    return html.replace(QStringLiteral("<a"), QStringLiteral("<a style = 'color:#827A68; text-decoration:none;'"));
}

} // namespace

ScraperCoverPanel::ScraperCoverPanel(QWidget *parent)
    : QWidget(parent)
    , m_cover(new QLabel(this))
    , m_description(new ScraperScrollLabel(this))
{
    // The pixmap is stretched to the label, so the label itself must have the image's proportions;
    // setCover sizes it for that.
    m_cover->setScaledContents(true);
    m_cover->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_cover->setMinimumSize(168, 280);
    setMaximumWidth(180);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cover);
    layout->addWidget(m_description, 1);
    initTheme(this);
}

void ScraperCoverPanel::showLoading()
{
    // Free of the last cover's fixed size until the next cover arrives.
    m_cover->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A fixed size sets the minimum as well as the maximum, so both have to be put back.
    m_cover->setMinimumSize(168, 280);
    m_cover->setText(greyed(tr("loading cover")));
    m_cover->setAccessibleName(QString());
    m_description->setAltText(greyed(tr("loading description")));
}

void ScraperCoverPanel::showNothingFound()
{
    m_cover->clear();
    m_cover->setAccessibleName(QString());
    m_description->setAltText(greyed(tr("Nothing found, clear the filter if any.")));
}

void ScraperCoverPanel::setCover(const QByteArray &bytes)
{
    QPixmap pixmap;
    pixmap.loadFromData(bytes);
    // Bytes that cannot be decoded leave the pixmap null. The size checks also keep the ratio
    // below from dividing by zero.
    if (pixmap.isNull() || pixmap.width() <= 0 || pixmap.height() <= 0) {
        // No image to size the label by: it keeps the page's cover size.
        m_cover->clear();
        m_cover->setAccessibleName(QString());
        m_cover->setFixedSize(180, 280);
        return;
    }
    m_cover->setPixmap(pixmap);
    // Named for the picture only: the texts shown instead are read as they are.
    m_cover->setAccessibleName(tr("Cover"));
    const float ratio = float(pixmap.width()) / float(pixmap.height());
    // The height follows from the fixed width: an image of 300 by 600 has ratio 0.5 and gets 180 /
    // 0.5 = 360 pixels.
    m_cover->setFixedSize(180, int(180.0f / ratio));
    m_cover->repaint();
}

std::optional<QString> ScraperCoverPanel::setDescription(const QString &jsonDetail, const QString &unavailableText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonDetail.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        QLOG_DEBUG() << "Error detected";
        return std::nullopt;
    }
    // A missing results object becomes an empty one and missing members become empty strings, so
    // such a reply falls through to the unavailable text.
    const QJsonObject results = document.object().value(QStringLiteral("results")).toObject();
    const QString description = results.value(QStringLiteral("description")).toVariant().toString().trimmed();
    const QString deck = results.value(QStringLiteral("deck")).toVariant().toString().trimmed();
    if (!description.isEmpty()) {
        m_description->setText(styledLinks(description));
        // The caller gets the reply's own text, without the link styling added for the label.
        return description;
    }
    if (!deck.isEmpty()) {
        m_description->setText(styledLinks(deck));
        return deck;
    }
    m_description->setText(unavailableText);
    return std::nullopt;
}

void ScraperCoverPanel::applyTheme(const Theme &current)
{
    m_cover->setStyleSheet(current.metadataScraperDialog.plainLabelStyleSheet);
}

void layOutSelectionPage(QWidget *page, QLayout *top, ScraperCoverPanel *panel, QWidget *table, QWidget *paginator)
{
    auto *grid = new QGridLayout;
    grid->addWidget(panel, 0, 0);
    grid->addWidget(table, 0, 1);
    grid->addWidget(paginator, 1, 1);
    // Extra space goes to the table's column and row, while the cover column and the paginator
    // line take only what they need.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(15);
    layout->addLayout(top);
    layout->addSpacing(5);
    layout->addLayout(grid);
}
