/*
 * Builds the window with the release notes and decides whether a start of the program calls for
 * it. The constructor lays the header, text and close button on the surface of the base class,
 * leaves room around it for the shadow, and reads the notes before it sets up the theme, because
 * applyTheme() writes the page from both. The version shown last is kept in a settings file, which
 * showWhatsNewIfNewVersion() compares with the running one.
 */
#include "gui/dialogs/whatsnewdialog.h"

#include "gui/sharedguiresources.h"
#include "util/systeminfo.h"

#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace Tessary {

namespace {

constexpr int surfaceWidth = 720;
constexpr int surfaceHeight = 640;
const QString programVersion = QStringLiteral(TESSARY_VERSION);
const QString lastVersionKey = QStringLiteral("LAST_VERSION_INSTALLED");

QFont arial(int pointSize, int weight)
{
    QFont font(QStringLiteral("Arial"), pointSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Turns the distance the shadow reaches past an edge into a whole margin, rounded up so that
// nothing is cut: 32.2 gives 33. Zero or less, where the effect stays within the edge, gives 0.
int overhang(double value)
{
    const int margin = static_cast<int>(std::ceil(value));
    return margin < 1 ? 0 : margin;
}

} // namespace

// The base class is constructed first, so surface() already exists when the close button takes it
// as parent. The other widgets get their parents when they are put into a layout or the scroll
// area.
WhatsNewDialog::WhatsNewDialog(QWidget *parent)
    : RoundedCornersDialog(parent)
    , m_scrollArea(new QScrollArea)
    , m_headerDecorationLabel(new QLabel)
    , m_titleLabel(new QLabel(QStringLiteral("What's New in\nTessary")))
    , m_versionLabel(new QLabel(programVersion))
    , m_contentLabel(new QLabel)
    , m_closeButton(new QPushButton(surface()))
{
    initSharedGuiResources();

    m_scrollArea->setStyleSheet(QStringLiteral("background-color:transparent;border:none;"));
    // Invisible scroll bars: the wheel and dragging still scroll.
    m_scrollArea->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar {height:0px;}"));
    m_scrollArea->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar {width:0px;}"));
    m_scrollArea->setContentsMargins(0, 0, 0, 0);
    auto *surfaceLayout = new QVBoxLayout(surface());
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->addWidget(m_scrollArea);

    auto *content = new QFrame;
    content->setStyleSheet(QStringLiteral("background-color:transparent;border:none;"));
    auto *grid = new QGridLayout(content);
    grid->addItem(new QSpacerItem(0, 50, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 0);
    const Qt::Alignment header = Qt::AlignTop | Qt::AlignHCenter;
    // The decoration and the title share one grid cell; the title is added second and so lies on
    // top.
    grid->addWidget(m_headerDecorationLabel, 1, 0, header);
    grid->addWidget(m_titleLabel, 1, 0, header);
    grid->addWidget(m_versionLabel, 2, 0, header);
    grid->addWidget(m_contentLabel, 3, 0, Qt::AlignTop);
    // Gives spare height to the notes, which keeps the header rows together at the top.
    grid->setRowStretch(3, 1);

    m_titleLabel->setFont(arial(34, 800));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_versionLabel->setFont(arial(12, 400));
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_contentLabel->setFont(arial(15, 300));
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setOpenExternalLinks(true);
    m_contentLabel->setTextFormat(Qt::RichText);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_scrollArea->setWidget(content);
    // Lets the content follow the width of the view, which the word wrap of the notes needs.
    m_scrollArea->setWidgetResizable(true);

    m_closeButton->setFlat(true);
    m_closeButton->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_closeButton->setIconSize(QSize(44, 44));
    m_closeButton->setFixedSize(44, 44);
    // Placed by hand, outside the layout: 656 plus its width of 44 leaves 20 of the 720 pixels at
    // the right, as much as above it. Another surfaceWidth needs another position here.
    m_closeButton->move(656, 20);
    // The scroll area joined the surface after the button and would otherwise cover it and take
    // its clicks.
    m_closeButton->raise();
    m_closeButton->setAccessibleName(tr("Close"));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);

    m_scrollArea->setFixedSize(surfaceWidth, surfaceHeight);
    surface()->setFixedSize(surfaceWidth, surfaceHeight);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Asks the effect how far it paints beyond the surface. The shadow is shifted right and down,
    // so the four sides differ and each gets its own margin; the window then grows by the same
    // amounts.
    if (QGraphicsEffect *effect = surface()->graphicsEffect()) {
        const QRectF bounds = effect->boundingRectFor(QRectF(0, 0, surfaceWidth, surfaceHeight));
        left = overhang(0 - bounds.left());
        top = overhang(0 - bounds.top());
        right = overhang(bounds.right() - surfaceWidth);
        bottom = overhang(bounds.bottom() - surfaceHeight);
    }
    layout()->setContentsMargins(left, top, right, bottom);
    setFixedSize(surfaceWidth + left + right, surfaceHeight + top + bottom);
    setModal(true);
    setWindowTitle(QStringLiteral("What's New in Tessary"));

    loadReleaseNotes();
    initTheme(this);
}

void WhatsNewDialog::loadReleaseNotes()
{
    QFile file(QStringLiteral(":/files/CHANGELOG.md"));
    // On failure the notes stay empty, and the page says that they are not available.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_notes = parseReleaseNotes(QString::fromUtf8(file.readAll()));
}

void WhatsNewDialog::applyTheme(const Theme &newTheme)
{
    const WhatsNewDialogTheme &colors = newTheme.whatsNewDialog;
    setSurfaceColor(colors.backgroundColor);

    const QPixmap &decoration = colors.headerDecorationPixmap;
    m_headerDecorationLabel->setPixmap(decoration);
    // The size is taken in logical pixels, so a pixmap 200 wide with a pixel ratio of 2 makes the
    // label 100 wide. Without a pixmap the label keeps its size.
    if (!decoration.isNull())
        m_headerDecorationLabel->setFixedSize(decoration.deviceIndependentSize().toSize());

    m_titleLabel->setStyleSheet(QStringLiteral("padding: 18px 0 0 0;background-color:transparent;color:%1;")
                                        .arg(colors.headerTextColor.name()));
    m_versionLabel->setStyleSheet(QStringLiteral("padding:0 0 0 0;background-color:transparent;color:%1;")
                                          .arg(colors.versionTextColor.name()));
    m_contentLabel->setStyleSheet(QStringLiteral("padding:51px 51px 51px 51px;background-color:transparent;color:%1;")
                                          .arg(colors.contentTextColor.name()));

    m_linkColor = colors.linkColor.name();
    m_contentTextColor = colors.contentTextColor.name();
    m_backgroundColor = colors.backgroundColor.name();
    // The colours are written into the page's own style sheet, so the whole text is built again
    // for each theme.
    m_contentLabel->setText(
            releaseNotesPageHtml(m_contentTextColor, m_backgroundColor, m_linkColor, buildReleaseNotesHtml(m_notes)));

    m_closeButton->setIcon(QIcon(colors.closeButtonPixmap));
}

WhatsNewDialog *showWhatsNewDialog(QWidget *parent)
{
    auto *dialog = new WhatsNewDialog(parent);
    // Closing the window ends in finished() as well, so callers must not keep the returned pointer
    // beyond that. The deletion waits for the event loop and does not happen inside the dialog's
    // own signal.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
    return dialog;
}

QString commonSettingsFilePath()
{
    return sharedDataFolderPath() + QStringLiteral("/TessaryCommon.ini");
}

WhatsNewDialog *showWhatsNewIfNewVersion(QWidget *parent)
{
    QSettings settings(commonSettingsFilePath(), QSettings::IniFormat);
    // Tests for equality and not for order, so going back to an older version shows the notes too.
    if (settings.contains(lastVersionKey) && settings.value(lastVersionKey).toString() == programVersion)
        return nullptr;
    WhatsNewDialog *dialog = showWhatsNewDialog(parent);
    // Stored while the dialog is still open, so the other program, started in the meantime, does
    // not show the same notes again.
    settings.setValue(lastVersionKey, programVersion);
    settings.sync();
    return dialog;
}

} // namespace Tessary
