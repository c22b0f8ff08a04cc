#pragma once

#include "gui/themes/themable.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// The name and colour of a new label. Row i of the colour list stands for
// the label colour i + 1 (red first). exec() starts every run afresh: no
// name, red current, accept disabled until a name is typed (blanks count).
class AddLabelDialog
    : public QDialog
    , protected Themable
{
    Q_OBJECT

public:
    explicit AddLabelDialog(QWidget *parent = nullptr);

    // As typed, not trimmed.
    QString name() const;
    // The Tessary::LabelColors value of the current row.
    int colorValue() const;

public slots:
    int exec() override;
    void validateName(const QString &name);

protected:
    void applyTheme(const Theme &current) override;

private:
    QLineEdit *m_nameEdit;
    QListWidget *m_colorList;
    QPushButton *m_acceptButton;
    QPushButton *m_cancelButton;
};
