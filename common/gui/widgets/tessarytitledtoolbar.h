#pragma once

#include "gui/themes/themable.h"

#include <QList>
#include <QString>
#include <QWidget>

class BusyIndicator;
class DropShadowLabel;
class QAction;
class QHBoxLayout;

// The title bar of a section of the library's side bar: the title, a busy
// indicator that doubles as the cancel button of the section's long work,
// then, at the right end, tool buttons and separators in the order added.
// Coloured by the theme's side bar part.
class TessaryTitledToolBar
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit TessaryTitledToolBar(const QString &title, QWidget *parent = nullptr);

    DropShadowLabel *titleLabel() const { return m_nameLabel; }
    BusyIndicator *busyIndicator() const { return m_busyIndicator; }

signals:
    void cancelOperationRequested();

public slots:
    void addAction(QAction *action);
    void addSpacing(int space);
    void addSepartor();
    void showBusyIndicator();
    void hideBusyIndicator();
    void setTitle(const QString &title);

protected:
    void applyTheme(const Theme &theme) override;

private:
    QString separatorStyleSheet() const;

    QHBoxLayout *m_layout;
    DropShadowLabel *m_nameLabel;
    BusyIndicator *m_busyIndicator;
    QList<QWidget *> m_separators;
};
