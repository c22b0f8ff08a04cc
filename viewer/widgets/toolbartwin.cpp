#include "widgets/toolbartwin.h"

#include <QAction>
#include <QHBoxLayout>

namespace {

const char *const twinProperty = "wrappedToolbarAction";

void copyState(const QAction *from, QAction *to)
{
    to->setEnabled(from->isEnabled());
    to->setCheckable(from->isCheckable());
    to->setChecked(from->isChecked());
}

} // namespace

QAction *wrapToolbarAction(QAction *action)
{
    auto *twin = new QAction(action->text(), nullptr);
    copyState(action, twin);

    // A trigger of the twin is one trigger of the action: its slots run once,
    // with the twin's new check state. The toggle relay below has already
    // brought the action's state there, so nothing toggles twice.
    QObject::connect(twin, &QAction::triggered, action, &QAction::triggered);
    QObject::connect(action, &QAction::changed, twin, [action, twin] { copyState(action, twin); });
    QObject::connect(twin, &QAction::toggled, action, &QAction::setChecked);
    QObject::connect(action, &QAction::toggled, twin, &QAction::setChecked);
    // The twin lives as long as the action it stands for.
    QObject::connect(action, &QObject::destroyed, twin, [twin] { delete twin; });

    action->setProperty(twinProperty, QVariant::fromValue(twin));
    return twin;
}

QAction *toolbarTwin(const QAction *action)
{
    return action ? action->property(twinProperty).value<QAction *>() : nullptr;
}

TessaryToolBarStretch::TessaryToolBarStretch(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->addStretch();
}
