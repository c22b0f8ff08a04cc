#pragma once

#include "gui/themes/themable.h"

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// One library in the side bar's list: its icon and name, shown bold on the
// theme's selection colour while it is the current library, with the button
// of its options menu.
class TessaryLibraryItemWidget
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    TessaryLibraryItemWidget(const QString &name, const QString &path, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString path() const { return m_path; }
    bool isSelected() const { return m_selected; }

signals:
    void showOptions();

public slots:
    void select();
    void deselect();
    void setName(const QString &name);

protected:
    void applyTheme(const Theme &current) override;

private:
    void applyStyle();
    void showIcon();

    QString m_name;
    QString m_path;
    bool m_selected = false;
    QLabel *m_iconLabel;
    QLabel *m_nameLabel;
    QToolButton *m_optionsButton;
    QLabel *m_optionsIconLabel;
};
