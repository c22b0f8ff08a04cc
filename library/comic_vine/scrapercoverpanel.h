#pragma once

#include "comicvineclient.h"

#include "gui/themes/themable.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class ScraperScrollLabel;

// The column beside a result table: the cover of the row chosen and its
// description as Comic Vine gives it.
class ScraperCoverPanel
    : public QWidget
    , protected Themable
{
    Q_OBJECT
public:
    explicit ScraperCoverPanel(QWidget *parent = nullptr);

    QLabel *coverLabel() const { return m_cover; }
    ScraperScrollLabel *descriptionLabel() const { return m_description; }

    // "loading cover" and "loading description" while the row's requests run.
    void showLoading();
    // No row to show: no cover, and a hint about the filter.
    void showNothingFound();
    // Shows the image at 180 pixels wide; bytes that are no image leave no
    // cover and the label at a valid size.
    void setCover(const QByteArray &bytes);
    // Shows the description of a detail reply, else its deck, else the
    // unavailable text; returns the text shown when it came from the reply.
    std::optional<QString> setDescription(const QString &jsonDetail, const QString &unavailableText);

    // Starts one request of the row shown now on a client of its own, which
    // goes when done; the answer reaches `receive` only while no other row
    // was asked for since, so a late answer for another row changes nothing.
    template<typename Answer>
    void ask(void (ComicVineClient::*start)(const QString &), void (ComicVineClient::*answered)(Answer),
             const QString &argument, std::function<void(Answer)> receive)
    {
        const quint64 serial = m_requestSerial;
        auto *client = new ComicVineClient;
        connect(client, answered, this, [this, serial, receive](Answer answer) {
            if (serial == m_requestSerial)
                receive(answer);
        });
        connect(client, &ComicVineClient::finished, client, &QObject::deleteLater);
        (client->*start)(argument);
    }
    // A new row is shown: the answers still on their way for the last one are dropped.
    void forgetPendingReplies() { ++m_requestSerial; }

protected:
    void applyTheme(const Theme &current) override;

private:
    quint64 m_requestSerial = 0;
    QLabel *m_cover;
    ScraperScrollLabel *m_description;
};

// The layout both selection pages share: their top row, 15 pixels above it
// and 5 below, then the cover column beside the result table, with the
// paginator under the table.
void layOutSelectionPage(QWidget *page, QLayout *top, ScraperCoverPanel *panel, QWidget *table, QWidget *paginator);
