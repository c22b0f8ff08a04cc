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

constexpr int informationRefreshMs = 1000;
constexpr int zoomIndicatorMargin = 16;

} // namespace

void Viewer::createOverlays()
{
    zoomIndicator = new QLabel(this);
    zoomIndicator->setAccessibleName(tr("Zoom"));
    zoomIndicator->setTextFormat(Qt::RichText);
    zoomIndicator->setAlignment(Qt::AlignCenter);
    zoomIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    zoomIndicator->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 153); border-radius: 3px;"));
    zoomIndicator->setFixedSize(100, 60);
    zoomIndicator->hide();
    zoomIndicatorTimer = new QTimer(this);
    zoomIndicatorTimer->setSingleShot(true);
    connect(zoomIndicatorTimer, &QTimer::timeout, zoomIndicator, &QWidget::hide);

    notificationsLabelWidget = new NotificationsLabelWidget(this);
    notificationsLabelWidget->hide();

    informationLabelWidget = new PageLabelWidget(this);

    // Keeps the clock of the information text current.
    auto *informationTimer = new QTimer(this);
    connect(informationTimer, &QTimer::timeout, this, &Viewer::updateInformation);
    informationTimer->start(informationRefreshMs);
}

void Viewer::showZoomIndicator()
{
    zoomIndicator->setText(QStringLiteral("<span style=\"color:white; font-size:12px;\">%1%</span>").arg(zoom));
    zoomIndicator->setAccessibleName(tr("Zoom %1%").arg(zoom));
    zoomIndicator->move(width() - zoomIndicator->width() - zoomIndicatorMargin,
                        height() - zoomIndicator->height() - zoomIndicatorMargin);
    zoomIndicator->raise();
    zoomIndicator->show();
}

void Viewer::hideZoomIndicator()
{
    zoomIndicatorTimer->stop();
    zoomIndicator->hide();
}

void Viewer::flashZoom()
{
    hideZoomIndicator();
    notificationsLabelWidget->setText(QString::number(zoom) + QStringLiteral("%"));
    notificationsLabelWidget->flash();
}

void Viewer::updateOverlayPositions()
{
    if (informationLabelWidget)
        informationLabelWidget->updatePosition();
    if (notificationsLabelWidget && notificationsLabelWidget->isVisible())
        notificationsLabelWidget->updatePosition();
}

void Viewer::setInformationPlaceholder()
{
    informationLabelWidget->setText(QStringLiteral("..."));
    informationLabelWidget->adjustSize();
    informationLabelWidget->updatePosition();
}

void Viewer::informationSwitch()
{
    informationLabelWidget->updatePosition();
    if (information)
        informationLabelWidget->hide();
    else
        informationLabelWidget->show();
    information = !information;
    if (settings())
        settings()->setValue(QStringLiteral("SHOW_INFO"), information);
    informationLabelWidget->adjustSize();
    informationLabelWidget->update();
}

QString Viewer::informationText()
{
    QString text;
    if (continuous && continuousModel->pageCount() > 0)
        text = QString::number(continuousModel->currentPage() + 1) + QLatin1Char('/')
                + QString::number(continuousModel->pageCount());
    else
        text = render->getCurrentPagesInformation();
    const bool withTime = settings() ? Configuration::instance().getShowTimeInInformation() : true;
    if (withTime)
        text += QStringLiteral(" - ") + QTime::currentTime().toString(QStringLiteral("HH:mm"));
    return text;
}

void Viewer::updateInformation()
{
    if (!hasComic())
        return;
    informationLabelWidget->setText(informationText());
    informationLabelWidget->adjustSize();
    informationLabelWidget->update();
    informationLabelWidget->updatePosition();
}

void Viewer::showIsLastMessage()
{
    if (shouldOpenNext) {
        shouldOpenNext = false;
        emit openNextComic();
        shouldOpenPrevious = false;
        return;
    }
    notificationsLabelWidget->setText(tr("Last page!"));
    notificationsLabelWidget->flash();
    shouldOpenNext = true;
    shouldOpenPrevious = false;
}

void Viewer::showIsCoverMessage()
{
    if (shouldOpenPrevious) {
        shouldOpenPrevious = false;
        emit openPreviousComic();
        shouldOpenNext = false;
        return;
    }
    notificationsLabelWidget->setText(tr("Cover!"));
    notificationsLabelWidget->flash();
    shouldOpenPrevious = true;
    shouldOpenNext = false;
}

void Viewer::forgetEndNotices()
{
    shouldOpenNext = false;
    shouldOpenPrevious = false;
}

void Viewer::forgetEndNoticesOnPageChange()
{
    // The notice guards against moving on by accident: a page reached any
    // other way than by turning towards that end asks again.
    if (pageTurn != PageTurn::Forward)
        shouldOpenNext = false;
    if (pageTurn != PageTurn::Backward)
        shouldOpenPrevious = false;
}
