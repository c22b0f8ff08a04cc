// Times the organizer dialog's preview refilled with a plan of 10,000 comics
// in 500 folders, beside a plain QTreeWidget filled with the same folders and
// rows (no status, colours or signal handling). Target: the preview takes at
// most 2 x the plain fill.
//
//   bench_organize_preview [comics] [folders]     (default 10000 500)
//   Run offscreen: QT_QPA_PLATFORM=offscreen bench_organize_preview

#include "benchtiming.h"
#include "organize_files/organizefilesdialog.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

using namespace OrganizeFiles;

// Makes up a plan in memory and fills two trees with it by turns: a bare QTreeWidget and the
// organizer dialog's preview. The dialog is shown and its events are processed until its own first
// plan is in, so that plan can't land in the middle of a timed fill. Both fills take the same list
// of moves, and the report gives the preview's time as a multiple of the plain one.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int comics = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int folders = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
    QTemporaryDir dir;
    const QString root = dir.path();

    QList<PlannedMove> plan;
    for (int i = 0; i < comics; ++i) {
        PlannedMove move;
        move.comicId = i + 1;
        // Just a string: no such file is created, as the fills work from the plan alone.
        move.sourcePath = QStringLiteral("%1/old/file %2.cbz").arg(root).arg(i);
        // With 500 folders, i = 1234 gives "Publisher 4/Series 234/Series 234 #003.cbz"; the
        // number is padded to three digits.
        move.targetPath = QStringLiteral("Publisher %1/Series %2/Series %2 #%3.cbz")
                                  .arg((i % folders) % 10)
                                  .arg(i % folders)
                                  .arg(i / folders + 1, 3, 10, QLatin1Char('0'));
        // Moves 0, 7, 14 and so on carry a conflict, so the preview has more than one status to
        // show.
        move.status = i % 7 == 0 ? PlannedMove::NameInUse : PlannedMove::Move;
        plan.append(move);
    }

    Request request;
    request.mode = OrganizeMode;
    request.libraryPath = root;
    OrganizeFilesDialog dialog(request, nullptr, nullptr);
    dialog.show();
    // The dialog's own first plan (no comics) arrives first.
    while (dialog.isPlanOutdated())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QTreeWidget plain;
    plain.setColumnCount(3);
    plain.setUniformRowHeights(true);
    plain.resize(760, 400);
    plain.show();
    auto plainFill = [&] {
        // Deletes the items of the previous fill, so each fill starts from an empty tree; the
        // lookup table below is new each time for the same reason.
        plain.clear();
        QHash<QString, QTreeWidgetItem *> folderItems;
        QList<QTreeWidgetItem *> top;
        for (const PlannedMove &move : std::as_const(plan)) {
            const QStringList parts = move.targetPath.split(QLatin1Char('/'));
            QTreeWidgetItem *parent = nullptr;
            QString path;
            // Stops before the last part, which is the file name and becomes the leaf row.
            for (int i = 0; i + 1 < parts.size(); ++i) {
                // The key is the whole path so far, such as "/Publisher 4/Series 234", so folders
                // of the same name under different parents stay apart.
                path += QLatin1Char('/') + parts.at(i);
                // A reference into the hash: a missing key is inserted as null, and assigning the
                // new item below also records it for later moves.
                QTreeWidgetItem *&item = folderItems[path];
                if (!item) {
                    item = new QTreeWidgetItem(QStringList { parts.at(i) });
                    if (parent)
                        parent->addChild(item);
                    else
                        top.append(item);
                }
                parent = item;
            }
            parent->addChild(new QTreeWidgetItem(QStringList { parts.last(), move.sourcePath }));
        }
        // The top folders are attached in one call once their subtrees are complete, so the view
        // isn't told of each row separately.
        plain.addTopLevelItems(top);
        plain.expandAll();
    };
    // Hands the plan straight to the dialog with its current generation, so no time for building a
    // plan is counted.
    auto previewFill = [&] { dialog.planBuilt(plan, dialog.generation()); };

    const auto [plainMs, previewMs] = Bench::alternatingMediansMs(5, plainFill, previewFill);
    QTextStream out(stdout);
    out << "organize preview: " << comics << " planned comics in " << folders << " folders" << Qt::endl;
    out << QStringLiteral("  plain QTreeWidget fill      %1 ms").arg(plainMs, 0, 'f', 1) << Qt::endl;
    out << QStringLiteral("  preview rebuild             %1 ms (%2 x plain; target <= 2)")
                    .arg(previewMs, 0, 'f', 1)
                    .arg(previewMs / plainMs, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
