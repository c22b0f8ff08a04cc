/*
 * Wraps the accessible interface of a combo box so that a name set on the box wins over the
 * wrapped interface's own answer.
 */
#include "gui/widgets/comboboxaccessible.h"

#include "gui/widgets/wrappedaccessible.h"

#include <QAccessible>
#include <QComboBox>

namespace {

class ComboBoxAccessible : public WrappedAccessible
{
public:
    ComboBoxAccessible(QComboBox *box, QAccessibleInterface *own)
        : WrappedAccessible(box, own)
    {
    }

    // Other text kinds, and a box without an accessible name, fall through to the wrapped
    // interface.
    QString text(QAccessible::Text t) const override
    {
        const auto *box = qobject_cast<const QComboBox *>(object());
        if (t == QAccessible::Name && box && !box->accessibleName().isEmpty())
            return box->accessibleName();
        return WrappedAccessible::text(t);
    }
};

// Qt tries an object's class names from the most derived upwards, so subclasses of QComboBox
// arrive here too. Returning null leaves the object to the other factories.
QAccessibleInterface *comboBoxAccessibleFactory(const QString &className, QObject *object)
{
    if (WrappedAccessible::makingOwnInterface() || className != QLatin1String("QComboBox"))
        return nullptr;
    auto *box = qobject_cast<QComboBox *>(object);
    if (!box)
        return nullptr;
    QAccessibleInterface *own = WrappedAccessible::ownInterface(box);
    return own ? new ComboBoxAccessible(box, own) : nullptr;
}

} // namespace

void nameComboBox(QComboBox *box, const QString &name)
{
    // The static's initialiser runs once, so later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&comboBoxAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
    box->setAccessibleName(name);
}
