#pragma once

#include <QDialog>

class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;

// The small modal dialog in which the reader types a page number to jump to.
// Pages are counted from 1 in the field and from 0 in the signal.
class GoToDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GoToDialog(QWidget *parent = nullptr);

    QLineEdit *pageField() const { return m_pageEdit; }
    QPushButton *goToButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString totalPagesText() const;
    // The line under the field: the pages there are, or why the number
    // typed names none; empty while the page count is not known.
    QString rangeText() const;

signals:
    void goToPage(uint page);

public slots:
    void goTo();
    void setNumPages(uint numPages);
    void open() override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    bool pageCountKnown() const;
    void showRange();
    void growToFitRange();

    QLabel *m_numPagesLabel = nullptr;
    QLabel *m_rangeLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QLineEdit *m_pageEdit = nullptr;
    QIntValidator *m_validator = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
};
