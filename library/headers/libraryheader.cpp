/*
 * Creates the sidebar and content headers, keeps their height, enabled state and colours in step,
 * and tells what lies at a point of the window. The headers start without a parent so that they
 * can be placed in a layout elsewhere, and the destructor deletes those that never got one.
 * hitTest separates controls from bare background by the widget lists the headers give out.
 */
#include "headers/libraryheader.h"

#include "headers/contentheader.h"
#include "headers/headercolors.h"
#include "headers/headermodel.h"
#include "headers/sidebarheader.h"
#include "headers/viewselector.h"

#include <QApplication>
#include <QIcon>
#include <QPoint>

// Q_INIT_RESOURCE declares a global function and cannot stand in a namespace.
static void initHeadersResources()
{
    Q_INIT_RESOURCE(library_headers);
}

namespace {

bool isOrIsInside(const QWidget *child, const QList<QWidget *> &controls)
{
    for (const QWidget *control : controls)
        if (control == child || control->isAncestorOf(child))
            return true;
    return false;
}

} // namespace

LibraryHeader::LibraryHeader(HeaderModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    // Comes before the headers, so that the resources are registered when their widgets are built.
    initHeadersResources();
    m_sidebarHeader = new SidebarHeader(model);
    m_contentHeader = new ContentHeader(model);
    for (QWidget *header : { static_cast<QWidget *>(m_sidebarHeader), static_cast<QWidget *>(m_contentHeader) }) {
        header->setFixedHeight(m_headerHeight);
        header->setEnabled(model->isEnabled());
        connect(model, &HeaderModel::enabledChanged, header, &QWidget::setEnabled);
    }
    // applyTheme colours the headers, so they are made first.
    initTheme(this);
}

LibraryHeader::~LibraryHeader()
{
    // A header with a parent is deleted by that parent; deleting it here as well would take it
    // from under its owner.
    if (m_sidebarHeader && !m_sidebarHeader->parent())
        delete m_sidebarHeader;
    if (m_contentHeader && !m_contentHeader->parent())
        delete m_contentHeader;
}

void LibraryHeader::applyTheme(const Theme &current)
{
    const HeaderColors colors = headerColorsFromTheme(current);
    QIcon icon = QApplication::windowIcon();
    // Without a window icon set for the application, the built-in one is used.
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/icon.ico"));
    if (m_sidebarHeader)
        m_sidebarHeader->applyHeaderColors(colors, icon);
    if (m_contentHeader)
        m_contentHeader->applyHeaderColors(colors);
}

int LibraryHeader::hitTest(const QPoint &windowPos) const
{
    QWidget *hit = nullptr;
    QPoint local;
    for (QWidget *header : { static_cast<QWidget *>(m_sidebarHeader), static_cast<QWidget *>(m_contentHeader) }) {
        if (!header || !header->isVisible())
            continue;
        // The point is in window coordinates: for a header placed at (250, 0), the point (300, 20)
        // becomes (50, 20).
        const QPoint inHeader = header->mapFrom(header->window(), windowPos);
        if (header->rect().contains(inHeader)) {
            hit = header;
            local = inHeader;
            break;
        }
    }
    if (!hit)
        return NoHeader;
    const QWidget *child = hit->childAt(local);
    if (!child)
        return Background;
    const QList<QWidget *> controls
            = hit == m_sidebarHeader ? m_sidebarHeader->buttons() : m_contentHeader->interactiveWidgets();
    // childAt gives the innermost widget, which may be a part within a control, so its ancestors
    // count too. A child outside the controls, such as the title label, is background.
    return isOrIsInside(child, controls) ? Control : Background;
}
