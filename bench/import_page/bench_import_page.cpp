// newComic is called for every comic a worker scans; unless it adds a cover
// it must cost about what updating the current comic label costs. 100,000
// calls on a visible page at full speed (a cover at most every 500 ms, so a
// few are added) against 100,000 QLabel::setText calls on a label of the same
// kind, in alternating turns. Target: ratio <= 1.5.

#include "benchtiming.h"
#include "support/windowwait.h"

#include "operation_pages/importwidget.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString cover = dir.filePath(QStringLiteral("cover.jpg"));
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(cover);

    constexpr int calls = 100000;
    QStringList paths;
    for (int i = 0; i < 1000; ++i)
        paths.append(QStringLiteral("/Series %1/Issue %2.cbz").arg(i % 37).arg(i));

    ImportWidget page;
    page.resize(1100, 760);
    page.setImportLook();
    page.show();
    if (!QTest::qWaitForWindowExposed(&page, TestSupport::windowWaitMs))
        return 1;

    // The reference: a label in a layout, centred, as the page's own is.
    QWidget referenceWindow;
    auto *layout = new QVBoxLayout(&referenceWindow);
    auto *label = new QLabel(QStringLiteral("..."));
    layout->addWidget(label, 0, Qt::AlignHCenter);
    referenceWindow.resize(1100, 760);
    referenceWindow.show();
    if (!QTest::qWaitForWindowExposed(&referenceWindow, TestSupport::windowWaitMs))
        return 1;

    const auto [reference, ours] = Bench::alternatingMediansMs(
            7,
            [&] {
                for (int i = 0; i < calls; ++i)
                    label->setText(paths.at(i % 1000));
            },
            [&] {
                for (int i = 0; i < calls; ++i)
                    page.newComic(paths.at(i % 1000), cover);
            });

    // What the label costs where it sits, in the page's layout.
    const double pageLabel = Bench::medianMs(7, [&] {
        for (int i = 0; i < calls; ++i)
            page.currentComicLabel()->setText(paths.at(i % 1000));
    });

    std::printf("%d calls, median of 7 turns\n", calls);
    std::printf("  the page's own label, QLabel::setText: %.1f ms\n", pageLabel);
    std::printf("  QLabel::setText (reference): %.1f ms\n", reference);
    std::printf("  ImportWidget::newComic:      %.1f ms (%d px of covers)\n", ours, page.stripWidth());
    std::printf("  ratio: %.2f (target <= 1.5)\n", ours / reference);
    return 0;
}
