// The page view's overlays: the notices, the zoom indicator and the page
// information badge.

#include "pageview/viewer.h"

#include "configuration.h"
#include "continuousviewmodel.h"
#include "pageview/notificationslabelwidget.h"
#include "pageview/pagelabelwidget.h"
#include "render.h"

#include <QLabel>
#include <QSettings>
#include <QTime>
#include <QTimer>

using Tessary::Configuration;

namespace {

// The time is shown in minutes, so a refresh each second keeps it at most about a second behind.
constexpr int informationRefreshMs = 1000;
constexpr int zoomIndicatorMargin = 16;

} // namespace

// Must run before the methods that use these widgets without a null check. The widgets and timers
// are children of the viewer, which deletes them.
void Viewer::createOverlays()
{
    m_zoomIndicator = new QLabel(this);
    m_zoomIndicator->setAccessibleName(tr("Zoom"));
    m_zoomIndicator->setTextFormat(Qt::RichText);
    m_zoomIndicator->setAlignment(Qt::AlignCenter);
    // Clicks and wheel turns over the indicator reach the view beneath it.
    m_zoomIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_zoomIndicator->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 153); border-radius: 3px;"));
    m_zoomIndicator->setFixedSize(100, 60);
    m_zoomIndicator->hide();
    m_zoomIndicatorTimer = new QTimer(this);
    m_zoomIndicatorTimer->setSingleShot(true);
    // Hides the indicator when the timer fires. showZoomIndicator() does not start the timer
    // itself.
    connect(m_zoomIndicatorTimer, &QTimer::timeout, m_zoomIndicator, &QWidget::hide);

    m_notificationsLabelWidget = new NotificationsLabelWidget(this);
    m_notificationsLabelWidget->hide();

    m_informationLabelWidget = new PageLabelWidget(this);

    // Keeps the clock of the information text current.
    auto *informationTimer = new QTimer(this);
    connect(informationTimer, &QTimer::timeout, this, &Viewer::updateInformation);
    // Runs from the start; until a comic is there, updateInformation() returns at once.
    informationTimer->start(informationRefreshMs);
}

void Viewer::showZoomIndicator()
{
    m_zoomIndicator->setText(QStringLiteral("<span style=\"color:white; font-size:12px;\">%1%</span>").arg(m_zoom));
    m_zoomIndicator->setAccessibleName(tr("Zoom %1%").arg(m_zoom));
    // Bottom right corner, worked out anew at each call: in a view of 800 by 600 the indicator of
    // 100 by 60 goes to 684, 524.
    m_zoomIndicator->move(width() - m_zoomIndicator->width() - zoomIndicatorMargin,
                          height() - m_zoomIndicator->height() - zoomIndicatorMargin);
    m_zoomIndicator->raise();
    m_zoomIndicator->show();
}

void Viewer::hideZoomIndicator()
{
    // Without the stop, a pending timeout could hide an indicator shown again shortly afterwards.
    m_zoomIndicatorTimer->stop();
    m_zoomIndicator->hide();
}

void Viewer::flashZoom()
{
    // Takes the indicator away first, so the zoom is not shown in two places.
    hideZoomIndicator();
    m_notificationsLabelWidget->setText(QString::number(m_zoom) + QStringLiteral("%"));
    m_notificationsLabelWidget->flash();
}

void Viewer::updateOverlayPositions()
{
    // The null checks allow for a resize before the overlays exist. A hidden notice is not moved.
    if (m_informationLabelWidget)
        m_informationLabelWidget->updatePosition();
    if (m_notificationsLabelWidget && m_notificationsLabelWidget->isVisible())
        m_notificationsLabelWidget->updatePosition();
}

void Viewer::setInformationPlaceholder()
{
    m_informationLabelWidget->setText(QStringLiteral("..."));
    m_informationLabelWidget->adjustSize();
    m_informationLabelWidget->updatePosition();
}

void Viewer::informationSwitch()
{
    m_informationLabelWidget->updatePosition();
    // m_information still holds the old state here and is flipped only after the label has
    // followed it.
    if (m_information)
        m_informationLabelWidget->hide();
    else
        m_informationLabelWidget->show();
    m_information = !m_information;
    if (settings())
        settings()->setValue(QStringLiteral("SHOW_INFO"), m_information);
    m_informationLabelWidget->adjustSize();
    m_informationLabelWidget->update();
}

QString Viewer::informationText()
{
    QString text;
    // Index 4 of 20 at five past two in the afternoon reads "5/20 - 14:05". A strip without pages
    // falls back to the text from m_render, and without settings the time is shown.
    if (m_continuous && m_continuousModel->pageCount() > 0)
        text = QString::number(m_continuousModel->currentPage() + 1) + QLatin1Char('/')
                + QString::number(m_continuousModel->pageCount());
    else
        text = m_render->getCurrentPagesInformation();
    const bool withTime = settings() ? Configuration::instance().getShowTimeInInformation() : true;
    if (withTime)
        text += QStringLiteral(" - ") + QTime::currentTime().toString(QStringLiteral("HH:mm"));
    return text;
}

void Viewer::updateInformation()
{
    if (!hasComic())
        return;
    m_informationLabelWidget->setText(informationText());
    m_informationLabelWidget->adjustSize();
    m_informationLabelWidget->update();
    m_informationLabelWidget->updatePosition();
}

// Works in two steps: the first call shows the notice and arms m_shouldOpenNext, the second asks
// for the next comic.
void Viewer::showIsLastMessage()
{
    if (m_shouldOpenNext) {
        // Cleared before the signal, so a slot that leads back here finds the notice unarmed. The
        // other flag is cleared after it, which also undoes what the slots may have set.
        m_shouldOpenNext = false;
        emit openNextComic();
        m_shouldOpenPrevious = false;
        return;
    }
    m_notificationsLabelWidget->setText(tr("Last page!"));
    m_notificationsLabelWidget->flash();
    m_shouldOpenNext = true;
    m_shouldOpenPrevious = false;
}

// The counterpart for the front: a second backward turn at the cover asks for the previous comic.
void Viewer::showIsCoverMessage()
{
    if (m_shouldOpenPrevious) {
        m_shouldOpenPrevious = false;
        emit openPreviousComic();
        m_shouldOpenNext = false;
        return;
    }
    m_notificationsLabelWidget->setText(tr("Cover!"));
    m_notificationsLabelWidget->flash();
    m_shouldOpenPrevious = true;
    m_shouldOpenNext = false;
}

void Viewer::forgetEndNotices()
{
    m_shouldOpenNext = false;
    m_shouldOpenPrevious = false;
}

void Viewer::forgetEndNoticesOnPageChange()
{
    // The notice guards against moving on by accident: a page reached any
    // other way than by turning towards that end asks again.
    if (m_pageTurn != PageTurn::Forward)
        m_shouldOpenNext = false;
    // Outside next() and prev() m_pageTurn is None, so a jump clears both flags.
    if (m_pageTurn != PageTurn::Backward)
        m_shouldOpenPrevious = false;
}
