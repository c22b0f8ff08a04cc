#pragma once

// Comics for the viewer's window tests, made by the tests: CBZ files of
// numbered pages in distinct colours, and folders of page images.

#include "support/darkpalette.h"
#include "testarchives.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QPainter>
#include <QSize>
#include <QString>

namespace ViewerFixtures {

inline QColor pageColour(int page)
{
    return QColor::fromHsv((page * 47) % 360, 140, 230);
}

// One page: a coloured sheet with a frame and its 1-based number, as PNG.
inline QByteArray pageImage(int page, QSize size = QSize(600, 900), const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(pageColour(page));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 8));
    painter.drawRect(image.rect().adjusted(4, 4, -4, -4));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(qMax(12, size.height() / 6));
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(page + 1));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A CBZ of pageCount pages "p01.png", "p02.png", ...
inline bool writeComic(const QString &path, int pageCount, QSize size = QSize(600, 900))
{
    QList<TestArchives::Entry> entries;
    for (int i = 0; i < pageCount; ++i)
        entries.append({ QStringLiteral("p%1.png").arg(i + 1, 2, 10, QLatin1Char('0')), pageImage(i, size) });
    return TestArchives::writeArchive(path, entries);
}

// A comic of pageCount pages each filled with one colour, solidColour(k).
inline QColor solidColour(int page)
{
    return QColor::fromHsv((page * 67) % 360, 220, 230);
}

inline bool writeSolidComic(const QString &path, int pageCount, QSize size = QSize(600, 900))
{
    QList<TestArchives::Entry> entries;
    for (int i = 0; i < pageCount; ++i) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(solidColour(i));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        entries.append({ QStringLiteral("p%1.png").arg(i + 1, 2, 10, QLatin1Char('0')), bytes });
    }
    return TestArchives::writeArchive(path, entries);
}

// The application palette of a light or a dark desktop, as the system
// would hand it to the viewer together with its light or dark theme.
inline QPalette desktopPalette(bool dark)
{
    const QPalette standard = QApplication::style()->standardPalette();
    return dark ? darkDesktopPalette(standard) : standard;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace ViewerFixtures

#include "gui/dialogs/whatsnewdialog.h"
#include "support/modalanswer.h"

#include <QMessageBox>
#include <QSettings>

namespace ViewerFixtures {

// This version's release notes count as seen, so a new window does not open
// them over itself. Call once the application has its names.
inline void markReleaseNotesSeen()
{
    QSettings common(Tessary::commonSettingsFilePath(), QSettings::IniFormat);
    common.setValue(QStringLiteral("LAST_VERSION_INSTALLED"), QStringLiteral(TESSARY_VERSION));
}

// Closes every message box that comes up while it lives and keeps what each
// said, as a person reading and dismissing them would.
class MessageBoxWatcher
{
public:
    using Box = ModalAnswer::Message;

    MessageBoxWatcher() { m_answers.answerEveryMessage(QMessageBox::Ok); }

    const QList<Box> &boxes() const { return m_answers.messages(); }
    void clear() { m_answers.clearMessages(); }
    // The button every box is closed with from now on (Ok at first).
    void answerWith(QMessageBox::StandardButton answer) { m_answers.answerEveryMessage(answer); }

private:
    ModalAnswer::Scope m_answers;
};

} // namespace ViewerFixtures
