#pragma once

#include "gui/themes/themable.h"

#include <QObject>
#include <QPointer>

class ContentHeader;
class HeaderModel;
class QPoint;
class SidebarHeader;

// The window's top strip: the sidebar header and the content header on one
// model, themed together. Answers the window frame whether a point is a
// header's background (where the window can be dragged) or a control.
class LibraryHeader
    : public QObject
    , protected Themable
{
    Q_OBJECT

public:
    enum HitResult { NoHeader = 0, Control = 1, Background = 2 };

    explicit LibraryHeader(HeaderModel *model, QObject *parent = nullptr);
    // The headers go with the window's layouts that adopted them; one never
    // adopted goes with this object.
    ~LibraryHeader() override;

    HeaderModel *model() const { return m_model; }
    SidebarHeader *sidebarHeader() const { return m_sidebarHeader; }
    ContentHeader *contentHeader() const { return m_contentHeader; }
    int headerHeight() const { return m_headerHeight; }

    // The point in the top-level window's coordinates: a HitResult.
    int hitTest(const QPoint &windowPos) const;

protected:
    void applyTheme(const Theme &theme) override;

private:
    HeaderModel *m_model;
    QPointer<SidebarHeader> m_sidebarHeader;
    QPointer<ContentHeader> m_contentHeader;
    int m_headerHeight = 44;
};
