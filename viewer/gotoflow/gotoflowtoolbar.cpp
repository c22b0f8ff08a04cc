/*
 * Builds two interchangeable rows, a page field with buttons and a slider with a button, and keeps
 * field and slider on the same page. setPage writes both; a slider that changes value emits
 * setCenter and calls setPage again, which ends there because the value is then the same. goTo and
 * centerSlide read the page from the field in either mode, so the field must follow the slider
 * even while its row is hidden. setTop has to be called with the page count before goTo can refuse
 * a page past the end.
 */
#include "gotoflow/gotoflowtoolbar.h"

#include "configuration.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSlider>

namespace {

constexpr int barHeight = 50;

QPushButton *makeButton(QWidget *parent, int width, const QString &name)
{
    // These buttons show an icon without text, so the name has to serve as both the tooltip and
    // what assistive tools read.
    auto *button = new QPushButton(parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(width, barHeight);
    // Makes the layout go by the button's full rectangle; styles such as the macOS one otherwise
    // report a smaller one, and the buttons would not sit flush.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

QSettings *viewerSettings()
{
    return Tessary::Configuration::instance().getSettings();
}

} // namespace

GoToFlowToolBar::GoToFlowToolBar(QWidget *parent)
    : QStackedWidget(parent)
{
    setAccessibleName(tr("Go to flow tool bar"));

    // Page 0: the page field between its label and the two buttons.
    auto *normal = new QWidget(this);
    auto *normalLayout = new QHBoxLayout(normal);
    normalLayout->setContentsMargins(0, 0, 0, 0);
    normalLayout->setSpacing(0);

    pageHint = new QLabel(QStringLiteral("<b>") + tr("Page: ") + QStringLiteral("</b>"), normal);
    edit = new QLineEdit(normal);
    edit->setAccessibleName(tr("Page"));
    validator = new QIntValidator(this);
    validator->setBottom(1);
    edit->setValidator(validator);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFixedSize(54, barHeight);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    pageHint->setBuddy(edit);

    centerButtonWidget = makeButton(normal, 26, tr("Center on the page"));
    goToButton = makeButton(normal, 32, tr("Go to the page"));

    normalLayout->addStretch();
    normalLayout->addWidget(pageHint);
    normalLayout->addWidget(edit);
    normalLayout->addWidget(centerButtonWidget);
    normalLayout->addWidget(goToButton);
    normalLayout->addStretch();

    // Page 1: quick navigation by a slider.
    auto *quick = new QWidget(this);
    auto *quickLayout = new QHBoxLayout(quick);
    quickLayout->setContentsMargins(5, 0, 0, 0);
    quickLayout->setSpacing(2);
    pageSlider = new QSlider(Qt::Horizontal, quick);
    pageSlider->setAccessibleName(tr("Page slider"));
    goToButtonQuick = makeButton(quick, 32, tr("Go to the page"));
    quickLayout->addWidget(pageSlider);
    quickLayout->addWidget(goToButtonQuick);

    addWidget(normal);
    addWidget(quick);

    // Connected before setPage, so for a moved slider setCenter goes out first and the field is
    // rewritten after it.
    connect(pageSlider, &QSlider::valueChanged, this, [this](int value) { emit setCenter(uint(value)); });
    connect(pageSlider, &QSlider::valueChanged, this, &GoToFlowToolBar::setPage);
    connect(edit, &QLineEdit::returnPressed, this, &GoToFlowToolBar::goTo);
    connect(centerButtonWidget, &QPushButton::clicked, this, qOverload<>(&GoToFlowToolBar::centerSlide));
    connect(goToButton, &QPushButton::clicked, this, &GoToFlowToolBar::goTo);
    connect(goToButtonQuick, &QPushButton::clicked, this, &GoToFlowToolBar::goTo);

    // Needs both rows added and the slider made, since it picks the current row and turns the
    // slider.
    updateOptions();
    setFixedHeight(barHeight);
    initTheme(this);
}

void GoToFlowToolBar::setPage(int pageNumber)
{
    edit->setText(QString::number(pageNumber + 1));
    // Does nothing more when the slider already has this value; otherwise valueChanged fires and
    // setCenter is emitted, so a call from outside also moves the flow.
    pageSlider->setValue(pageNumber);
}

void GoToFlowToolBar::setTop(int numPages)
{
    validator->setTop(numPages);
    // Slider values count from 0: 40 pages give 0 to 39. A value above the new maximum is pulled
    // down to it, which emits valueChanged.
    pageSlider->setMaximum(numPages - 1);
}

void GoToFlowToolBar::goTo()
{
    // Empty or non-numeric text reads as 0, which names no page. The top is tested here because a
    // button click, unlike returnPressed, does not wait for valid input. With 40 pages, "12" emits
    // goToPage(11) and "41" emits nothing.
    const int page = edit->text().toInt();
    if (page != 0 && page <= validator->top())
        emit goToPage(uint(page - 1));
}

void GoToFlowToolBar::centerSlide()
{
    const int page = edit->text().toInt();
    if (page != 0)
        emit setCenter(uint(page - 1));
}

void GoToFlowToolBar::updateOptions()
{
    // Without settings the bar shows the page field and leaves the slider running left to right.
    const QSettings *settings = viewerSettings();
    const bool quickNavigation = settings && settings->value(QStringLiteral("QUICK_NAVI_MODE"), false).toBool();
    const bool manga = settings && settings->value(QStringLiteral("DOUBLE_MANGA_PAGE"), false).toBool();
    setCurrentIndex(quickNavigation ? 1 : 0);
    pageSlider->setInvertedAppearance(manga);
}

void GoToFlowToolBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme.goToFlowWidget.toolbarBackgroundColor);
}

void GoToFlowToolBar::applyTheme(const Theme &)
{
    const auto &flowTheme = theme.goToFlowWidget;
    pageSlider->setStyleSheet(flowTheme.sliderStyleSheet);
    edit->setStyleSheet(flowTheme.editStyleSheet);
    pageHint->setStyleSheet(flowTheme.labelStyleSheet);
    for (QPushButton *button : { centerButtonWidget, goToButton, goToButtonQuick })
        button->setStyleSheet(flowTheme.buttonStyleSheet);
    centerButtonWidget->setIcon(flowTheme.centerIcon);
    goToButton->setIcon(flowTheme.goToIcon);
    goToButtonQuick->setIcon(flowTheme.goToIcon);
    update();
}
