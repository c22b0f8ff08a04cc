#pragma once

#include "gui/themes/themable.h"

#include <QWidget>

class OperationPageHead;
class QLabel;
class QPushButton;

// The welcome page shown while no library exists: create one, or add one
// that is already on disk.
class NoLibrariesWidget
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit NoLibrariesWidget(QWidget *parent = nullptr);

    QLabel *titleLabel() const;
    QLabel *descriptionLabel() const;
    QLabel *iconLabel() const;
    QLabel *lineLabel() const { return m_lineLabel; }
    QPushButton *createButton() const { return m_createButton; }
    QPushButton *addButton() const { return m_addButton; }

signals:
    void createNewLibrary();
    void addExistingLibrary();

protected:
    void applyTheme(const Theme &current) override;

private:
    OperationPageHead *m_head;
    QLabel *m_lineLabel;
    QPushButton *m_createButton;
    QPushButton *m_addButton;
};
