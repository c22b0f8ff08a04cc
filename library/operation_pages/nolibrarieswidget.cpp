/*
 * Builds a static welcome page and passes the clicks on its two buttons on as signals, leaving the
 * work of creating or adding a library to whoever is connected. Texts and layout are set once in
 * the constructor, while colours and pictures come from applyTheme, which can run again for
 * another theme without rebuilding anything.
 */
#include "nolibrarieswidget.h"

#include "operationpagebuttons.h"
#include "operationpagehead.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoLibrariesWidget::NoLibrariesWidget(QWidget *parent)
    : QWidget(parent)
    , m_head(new OperationPageHead(this))
    , m_lineLabel(new QLabel(this))
    , m_createButton(new QPushButton(tr("create your first library"), this))
    , m_addButton(new QPushButton(tr("add an existing one"), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);

    m_head->title()->setText(tr("You don't have any libraries yet"));
    // Sets only the font; the title's colour is left to the palette in applyTheme.
    m_head->title()->setStyleSheet(QStringLiteral("QLabel {font-size:25px;font-weight:bold;}"));
    m_head->description()->setText(
            tr("<p>You can create a library in any folder. TessaryLibrary will import all comics and folders from this "
               "folder. If you have created any libraries in the past, you can open them.</p><p>Don't forget that you "
               "can use Tessary as a standalone application for reading the comics on your computer.</p>"));
    m_createButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_addButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_createButton, &QPushButton::clicked, this, &NoLibrariesWidget::createNewLibrary);
    connect(m_addButton, &QPushButton::clicked, this, &NoLibrariesWidget::addExistingLibrary);

    auto *buttons = new QHBoxLayout;
    buttons->addSpacing(125);
    buttons->addWidget(m_createButton);
    buttons->addWidget(m_addButton);
    buttons->addSpacing(125);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter);
    layout->addSpacing(25);
    layout->addStretch();
    layout->addWidget(m_head);
    layout->addSpacing(20);
    layout->addWidget(m_lineLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The two stretches share the spare height, so 150 below against 25 above lifts the content
    // about 62 pixels over the middle.
    layout->addSpacing(150);
    layout->addStretch();

    // Comes last because applyTheme uses the head, the line label and both buttons.
    initTheme(this);
}

// This getter and the next two need the full OperationPageHead, which the header only
// forward-declares.
QLabel *NoLibrariesWidget::titleLabel() const
{
    return m_head->title();
}

QLabel *NoLibrariesWidget::descriptionLabel() const
{
    return m_head->description();
}

QLabel *NoLibrariesWidget::iconLabel() const
{
    return m_head->icon();
}

void NoLibrariesWidget::applyTheme(const Theme &current)
{
    const NoLibrariesWidgetTheme &page = current.noLibrariesWidget;
    QPalette pagePalette = palette();
    // Shows as the page's background only because the constructor turned on autoFillBackground.
    pagePalette.setColor(QPalette::Window, page.backgroundColor);
    pagePalette.setColor(QPalette::WindowText, page.textColor);
    setPalette(pagePalette);
    for (QPushButton *button : { m_createButton, m_addButton })
        applyPageButtonColors(button, page.backgroundColor, page.textColor);
    // The title's style sheet keeps it from following the page's palette.
    QPalette title = m_head->title()->palette();
    title.setColor(QPalette::WindowText, page.textColor);
    m_head->title()->setPalette(title);
    QPalette description = m_head->description()->palette();
    // Set on the label itself, since it would otherwise inherit the page's text colour.
    description.setColor(QPalette::WindowText, page.descriptionTextColor);
    m_head->description()->setPalette(description);
    m_head->icon()->setPixmap(page.iconImage);
    m_lineLabel->setPixmap(page.lineImage);
}
