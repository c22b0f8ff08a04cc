/*
 * Builds the translator panel and runs its requests. The translate slot hands the text and
 * language codes to a loader thread, whose signals come back as a translation or an error and
 * switch the result widgets and the busy indicator. A request counter ties each answer to its
 * request, and the text and source language as sent are kept for the speaker. Theme changes
 * restyle the widgets, and the mouse handlers move the panel while its title row is held.
 */
#include "tessarytranslator.h"

#include "translationlanguages.h"
#include "translationloader.h"
#include "translationservice.h"

#include "configuration.h"
#include "gui/widgets/busyindicator.h"
#include "gui/widgets/comboboxaccessible.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTextEdit>
#include <QTextToSpeech>
#include <QVBoxLayout>

namespace {

// Presses above this line of the panel drag it.
constexpr int titleRowHeight = 40;

// Each entry shows the name and carries the service code as item data, which translate reads back.
// The initial language is found by its display name; a name not in the table would give index -1
// and leave nothing selected.
void fillLanguages(QComboBox *combo, const char *initial)
{
    for (const TranslationLanguage &language : translationLanguages)
        combo->addItem(QString::fromLatin1(language.name), QString::fromLatin1(language.code));
    combo->setCurrentIndex(combo->findText(QLatin1String(initial), Qt::MatchExactly));
}

} // namespace

// The speech engine and the busy indicator get the panel as parent here. The other widgets start
// without one and are adopted, and so later deleted, through the layouts they are added to.
TessaryTranslator::TessaryTranslator(QWidget *parent)
    : QWidget(parent)
    , m_speech(new QTextToSpeech(this))
    , m_busy(new TessaryBusyWidget(this))
    , m_title(new QLabel(tr("Tessary translator")))
    , m_close(new QPushButton)
    , m_text(new QTextEdit)
    , m_from(new QComboBox)
    , m_arrow(new QLabel)
    , m_to(new QComboBox)
    , m_search(new QPushButton)
    , m_resultTitle(new QLabel(tr("Translation")))
    , m_speaker(new QPushButton)
    , m_resultText(new QLabel)
    , m_clear(new QPushButton(tr("clear")))
{
    setAccessibleName(tr("Tessary translator"));
    setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    m_close->setFlat(true);
    m_close->resize(14, 14);
    m_close->setFixedSize(14, 14);
    m_close->setStyleSheet(QStringLiteral("QPushButton {margin:0;padding:0;border:none;}"));
    m_close->setAccessibleName(tr("Close"));
    titleRow->addWidget(m_close);
    layout->addLayout(titleRow);

    layout->addSpacing(12);
    m_text->setMinimumHeight(110);
    m_text->setMaximumHeight(110);
    m_text->setAccessibleName(tr("Text to translate"));
    layout->addWidget(m_text);

    layout->addSpacing(12);
    auto *languageRow = new QHBoxLayout;
    m_from->setFixedHeight(22);
    nameComboBox(m_from, tr("Source language"));
    m_to->setFixedHeight(22);
    nameComboBox(m_to, tr("Target language"));
    m_search->setFixedSize(22, 22);
    m_search->setAccessibleName(tr("Translate"));
    languageRow->addWidget(m_from, 1);
    languageRow->addSpacing(9);
    languageRow->addWidget(m_arrow);
    languageRow->addSpacing(9);
    languageRow->addWidget(m_to, 1);
    languageRow->addSpacing(9);
    languageRow->addWidget(m_search);
    layout->addLayout(languageRow);
    fillLanguages(m_from, "English");
    fillLanguages(m_to, "Spanish");

    layout->addSpacing(15);
    auto *resultTitleRow = new QHBoxLayout;
    resultTitleRow->addWidget(m_resultTitle, 0, Qt::AlignVCenter);
    resultTitleRow->addSpacing(10);
    m_speaker->setStyleSheet(QStringLiteral("QPushButton {border:none;}"));
    m_speaker->setAccessibleName(tr("Speak the text"));
    resultTitleRow->addWidget(m_speaker, 0, Qt::AlignVCenter);
    resultTitleRow->addStretch();
    layout->addLayout(resultTitleRow);

    layout->addSpacing(12);
    m_resultText->setWordWrap(true);
    m_resultText->setObjectName(QStringLiteral("translation"));
    layout->addWidget(m_resultText);

    layout->addStretch();
    m_clear->setMinimumWidth(95);
    layout->addWidget(m_clear, 0, Qt::AlignRight);

    // The size must be set before the busy indicator is placed, as its position is worked out from
    // the panel's width and height.
    resize(400, 479);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setCursor(Qt::ArrowCursor);

    // Hidden explicitly, so that the show() at the end of the constructor does not bring the empty
    // result area up with the rest.
    m_resultTitle->hide();
    m_speaker->hide();
    m_resultText->hide();
    // The indicator is in no layout and floats over the panel: centred across, with two thirds of
    // the free height above it. An indicator 40 pixels square in the 400 by 479 panel would sit at
    // (180, 292).
    m_busy->move((width() - m_busy->width()) / 2, (height() - m_busy->height()) * 2 / 3);
    m_busy->hide();

    connect(m_search, &QPushButton::clicked, this, &TessaryTranslator::translate);
    connect(m_speaker, &QPushButton::clicked, this, &TessaryTranslator::play);
    connect(m_clear, &QPushButton::clicked, this, &TessaryTranslator::clear);
    connect(m_close, &QPushButton::clicked, this, &TessaryTranslator::closePanel);

    // Comes after the widgets are created, since applyTheme uses nearly all of them.
    initTheme(this);
    show();
}

TessaryTranslator::~TessaryTranslator() = default;

// An address given to setServiceBase wins over the settings. Without a settings object the
// built-in default is used.
QString TessaryTranslator::serviceBase() const
{
    if (!m_serviceBase.isEmpty())
        return m_serviceBase;
    const QSettings *settings = Tessary::Configuration::instance().getSettings();
    return settings ? translationServiceBase(*settings) : QString::fromLatin1(translationServiceDefault);
}

// Starts a new request and returns at once. Empty text changes nothing: an earlier result stays
// visible and a running request stays the latest.
void TessaryTranslator::translate()
{
    const QString text = m_text->toPlainText();
    if (text.isEmpty())
        return;
    const QString source = m_from->currentData().toString();
    const QString target = m_to->currentData().toString();
    // Kept apart from the input widgets, so that play speaks what was sent even after the reader
    // edits the text or picks another language.
    m_sentText = text;
    m_sentSource = source;

    // The number is captured by value in the handlers below. If request 2 starts while 1 is
    // running, the answer to 1 finds m_latestRequest at 2 and is ignored, so it can neither
    // replace the result nor hide the busy indicator.
    const quint64 request = ++m_latestRequest;
    auto *loader = new TranslationLoader(text, source, target, serviceBase());
    // An answer to a request the reader has since replaced is dropped.
    connect(loader, &TranslationLoader::requestFinished, this, [this, request](const QString &translation) {
        if (request == m_latestRequest)
            setTranslation(translation);
    });
    // A timeout and an error look the same to the reader, so one handler serves both. As the panel
    // is the context object, the handlers run in its thread, not the loader's, and may touch
    // widgets; they are disconnected if the panel is destroyed first.
    const auto failed = [this, request] {
        if (request == m_latestRequest)
            error();
    };
    connect(loader, &TranslationLoader::error, this, failed);
    connect(loader, &TranslationLoader::timeOut, this, failed);
    // The loader has no parent and deletes itself once its thread has finished. All connections
    // are made before start(), so no signal can be missed.
    connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    loader->start();

    // Restores the heading, which a failed request before this one may have replaced with the
    // error message.
    m_resultTitle->setText(tr("Translation"));
    m_resultTitle->hide();
    m_speaker->hide();
    m_resultText->hide();
    m_busy->show();
}

void TessaryTranslator::setTranslation(QString string)
{
    m_resultText->setText(string);
    m_resultTitle->show();
    m_speaker->show();
    m_resultText->show();
    m_busy->hide();
}

// Reuses the result heading for the message. The speaker and the result text are not touched here,
// as translate has already hidden them.
void TessaryTranslator::error()
{
    m_resultTitle->setText(tr("Service not available"));
    m_resultTitle->show();
    m_busy->hide();
}

void TessaryTranslator::clear()
{
    m_resultTitle->hide();
    m_speaker->hide();
    m_resultText->hide();
    m_text->clear();
}

void TessaryTranslator::play()
{
    m_speech->setLocale(QLocale(m_sentSource));
    m_speech->say(m_sentText);
}

void TessaryTranslator::closePanel()
{
    // The page view slides the panel away; without one it just goes.
    QObject *view = parent();
    // The slot is looked up by its signature at run time, so the panel needs no knowledge of its
    // parent's class. The string must match the slot's normalized form, without spaces.
    if (view && view->metaObject()->indexOfSlot("animateHideTranslator()") >= 0)
        QMetaObject::invokeMethod(view, "animateHideTranslator");
    else
        hide();
}

void TessaryTranslator::applyTheme(const Theme &current)
{
    const Tessary::TranslatorTheme &translator = current.translator;
    QPalette p = palette();
    // Shows only because the constructor turned on auto-fill with the Window role.
    p.setColor(QPalette::Window, translator.backgroundColor);
    setPalette(p);

    // Setting a style sheet replaces the former one whole, so the scroll bar rules are joined to
    // the widget's own and set in one call.
    m_text->setStyleSheet(translator.textEditStyleSheet + translator.scrollBarStyleSheet);
    m_from->setStyleSheet(translator.comboBoxStyleSheet + translator.scrollBarStyleSheet);
    m_to->setStyleSheet(translator.comboBoxStyleSheet + translator.scrollBarStyleSheet);
    m_title->setStyleSheet(translator.titleStyleSheet);
    m_resultTitle->setStyleSheet(translator.subtitleStyleSheet);
    m_resultText->setStyleSheet(translator.smallTextStyleSheet);
    m_clear->setStyleSheet(translator.buttonStyleSheet);
    m_search->setStyleSheet(
            QStringLiteral("QPushButton {border:none; background:%1;}").arg(translator.inputBackgroundColor.name()));
    m_close->setIcon(translator.closeIcon);
    m_speaker->setIcon(translator.speakerIcon);
    m_search->setIcon(translator.searchIcon);
    m_arrow->setPixmap(translator.fromToPixmap);
}

// Remembers where inside the panel it was grabbed. A press at y 39 starts a drag, one at y 40 does
// not.
void TessaryTranslator::mousePressEvent(QMouseEvent *event)
{
    if (event->position().y() < titleRowHeight) {
        m_dragging = true;
        m_dragPoint = event->position().toPoint();
    }
}

void TessaryTranslator::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && parentWidget())
        move(parentWidget()->mapFromGlobal(event->globalPosition().toPoint()) - m_dragPoint);
    else if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragPoint);
    // Accepted even when no drag is on, so that moves over the panel are not passed on to the
    // parent.
    event->accept();
}

void TessaryTranslator::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}
