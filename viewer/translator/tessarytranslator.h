#pragma once

#include "gui/themes/themable.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QTextToSpeech;
class TessaryBusyWidget;

// The floating translator panel of the page view: the reader types or pastes
// text, picks the two languages (English to Spanish at every start) and asks
// the translation service, whose answer shows below with a speaker that
// reads the sent text aloud. Dragged by its title row. The page view owns it
// and slides it in and out; the close button asks the parent to slide it
// away (its animateHideTranslator slot), or hides the panel when the parent
// has none.
//
// Only the latest request's answer is shown: each request is numbered, an
// answer to an earlier one is dropped, and the busy indicator stays until the
// latest one answers.
class TessaryTranslator
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit TessaryTranslator(QWidget *parent);
    ~TessaryTranslator() override;

    // For tests and the page view: the parts a reader touches.
    QTextEdit *sourceEdit() const { return m_text; }
    QComboBox *sourceLanguages() const { return m_from; }
    QComboBox *targetLanguages() const { return m_to; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *speakerButton() const { return m_speaker; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *clearButton() const { return m_clear; }
    QLabel *resultTitle() const { return m_resultTitle; }
    QLabel *resultText() const { return m_resultText; }
    TessaryBusyWidget *busyIndicator() const { return m_busy; }
    QTextToSpeech *speech() const { return m_speech; }
    // The service address that the next request goes to; read from the
    // viewer's settings at each request unless set here.
    void setServiceBase(const QString &base) { m_serviceBase = base; }

public slots:
    void play();
    void translate();
    void setTranslation(QString string);
    void error();
    void clear();

protected:
    void applyTheme(const Theme &current) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void closePanel();
    QString serviceBase() const;

    bool m_dragging = false;
    QPoint m_dragPoint;
    QString m_sentText;
    QString m_sentSource;
    QString m_serviceBase;
    quint64 m_latestRequest = 0;

    QTextToSpeech *m_speech;
    TessaryBusyWidget *m_busy;
    QLabel *m_title;
    QPushButton *m_close;
    QTextEdit *m_text;
    QComboBox *m_from;
    QLabel *m_arrow;
    QComboBox *m_to;
    QPushButton *m_search;
    QLabel *m_resultTitle;
    QPushButton *m_speaker;
    QLabel *m_resultText;
    QPushButton *m_clear;
};
