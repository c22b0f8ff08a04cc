#pragma once

#include "gui/themes/themable.h"

#include <QStackedWidget>

class QIntValidator;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The bar under the go-to flow: "Page: ", a page field with a centre and a
// go button, or in quick-navigation mode a slider (inverted in manga order)
// and a go button. Pages are 0-based in the signals, 1-based in the field.
class GoToFlowToolBar
    : public QStackedWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit GoToFlowToolBar(QWidget *parent = nullptr);

    QLineEdit *pageField() const { return edit; }
    QSlider *slider() const { return pageSlider; }
    QIntValidator *pageValidator() const { return validator; }
    QPushButton *centerButton() const { return centerButtonWidget; }
    QPushButton *goButton() const { return goToButton; }

signals:
    void setCenter(uint page);
    void goToPage(uint page);

public slots:
    void setPage(int pageNumber);
    void setTop(int numPages);
    void goTo();
    void centerSlide();
    void updateOptions();

protected:
    void paintEvent(QPaintEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    QSlider *pageSlider = nullptr;
    QLineEdit *edit = nullptr;
    QIntValidator *validator = nullptr;
    QLabel *pageHint = nullptr;
    QPushButton *goToButton = nullptr;
    QPushButton *goToButtonQuick = nullptr;
    QPushButton *centerButtonWidget = nullptr;
};
