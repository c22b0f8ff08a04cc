/*
 * Pairs a list of section titles with a stack of pages in a splitter. Adding a section appends to
 * both, so a row number is also its page index, and the row-change signal can drive the stack
 * directly. The width helpers feed both the splitter's sizes and the size hint.
 */
#include "gui/widgets/tessarysettingswidget.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>

namespace {

constexpr int minimumListWidth = 140;
constexpr int minimumPageWidth = 400;
constexpr int maximumPageWidth = 530;

} // namespace

TessarySettingsWidget::TessarySettingsWidget(QWidget *parent)
    : QWidget(parent)
    , m_sections(new QListWidget)
    , m_pages(new QStackedWidget)
    , m_splitter(new QSplitter(Qt::Horizontal))
{
    m_sections->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sections->setMinimumWidth(minimumListWidth);
    m_sections->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sections->setUniformItemSizes(true);
    m_sections->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_sections->setAccessibleName(tr("Sections"));
    m_pages->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_splitter->addWidget(m_sections);
    m_splitter->addWidget(m_pages);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    // Extra width goes to the page, while the list keeps its size.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_sections, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

int TessarySettingsWidget::listWidth() const
{
    return qMax(minimumListWidth, m_sections->sizeHintForColumn(0) + 32);
}

int TessarySettingsWidget::pageWidth() const
{
    // This bounds the suggested width: a hint of 300 becomes 400 and one of 600 becomes 530. The
    // page can still be stretched wider.
    return qBound(minimumPageWidth, m_pages->sizeHint().width(), maximumPageWidth);
}

int TessarySettingsWidget::addSection(QWidget *page, const QString &title, const QIcon &icon)
{
    const int index = m_pages->addWidget(page);
    new QListWidgetItem(icon, title, m_sections);

    // Recomputed for each section, since a longer title or wider page changes the wanted widths.
    m_splitter->setSizes({ listWidth(), pageWidth() });
    updateGeometry();

    // The first section added becomes current; later ones leave the selection alone. The page is
    // already in the stack, so the row change finds it.
    if (m_sections->currentRow() < 0)
        m_sections->setCurrentRow(0);
    return index;
}

QSize TessarySettingsWidget::sizeHint() const
{
    const int width = m_splitter->handleWidth() + pageWidth() + listWidth();
    const int height = qMax(m_sections->sizeHint().height(), m_pages->sizeHint().height());
    return { width, height };
}
