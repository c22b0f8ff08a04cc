/*
 * Builds a small window with both library headers for the tests to measure and use.
 * useBuiltinTheme makes a built-in theme the current one for the whole process and returns it, so
 * that a test can compare colours with it; call it before creating a Window that should start in
 * that theme. Window then creates the actions, the model on top of them and the headers on top of
 * the model, and leaves showing the window to the test.
 */
#pragma once

// The two headers as the main window places them: side by side on top of a
// window, the side bar 275 pixels wide, the comics area below, on the
// window's real actions.

#include "actions/librarywindowactions.h"
#include "headers/contentheader.h"
#include "headers/headermodel.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"

#include "gui/themetestsupport.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace HeadersTest {

inline Theme useBuiltinTheme(const QString &name)
{
    const Theme theme = themeFromJson(ThemeTestSupport::builtinThemeJson(name));
    ThemeManager::instance().setTheme(theme);
    return theme;
}

struct Window
{
    // Declared first, so it is destroyed last, after the actions.
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    LibraryWindowActions actions;
    HeaderModel *model = nullptr;
    LibraryHeader *header = nullptr;
    QWidget *body = nullptr; // the comics area
    QWidget *sideBody = nullptr; // the side bar

    explicit Window(bool withFullScreen = true, int width = 1100)
    {
        // The model below takes the action pointers, so the actions must exist by then.
        actions.createActions(widget.get(), nullptr);
        const LibraryWindowActions &a = actions;
        model = new HeaderModel(a.backAction, a.forwardAction, a.optionsAction, a.serverConfigAction,
                                a.helpAboutAction, withFullScreen ? a.toggleFullScreenAction : nullptr,
                                a.gridViewAction, a.flowViewAction, a.infoViewAction, widget.get());
        header = new LibraryHeader(model, widget.get());

        auto *layout = new QHBoxLayout(widget.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *left = new QVBoxLayout;
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(0);
        header->sidebarHeader()->setFixedWidth(275);
        left->addWidget(header->sidebarHeader());
        sideBody = new QWidget;
        sideBody->setFixedWidth(275);
        left->addWidget(sideBody, 1);
        auto *right = new QVBoxLayout;
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(0);
        right->addWidget(header->contentHeader());
        body = new QWidget;
        right->addWidget(body, 1);
        // Adding the columns to the outer layout makes the widgets in them children of the window,
        // which then deletes them.
        layout->addLayout(left);
        layout->addLayout(right, 1);
        widget->resize(width, 200);
    }
};

} // namespace HeadersTest
