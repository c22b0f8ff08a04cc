#include "gui/dialogs/textinputbox.h"

#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace Tessary {

namespace {

QString withoutColon(QString label)
{
    label.remove(QLatin1Char('&'));
    label = label.trimmed();
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label.trimmed();
}

// A window manager draws the title in a bold font of about the
// application's size, between the window's icon and its buttons, each
// about a line high with some spacing.
int widthForTitle(const QWidget *box, const QString &title)
{
    QFont font = box->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

} // namespace

QString askForText(QWidget *parent, const QString &title, const QString &label, const QString &text, bool *accepted)
{
    // The parent may go while the box runs its own loop, and the box with it.
    QPointer<QInputDialog> box = new QInputDialog(parent);
    box->setWindowTitle(title);
    box->setLabelText(label);
    box->setTextEchoMode(QLineEdit::Normal);
    box->setTextValue(text);
    if (auto *field = box->findChild<QLineEdit *>()) {
        field->setAccessibleName(withoutColon(label));
        // The box keeps to its layout's size, so the field widens it.
        const int margins = box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin)
                + box->style()->pixelMetric(QStyle::PM_LayoutRightMargin);
        field->setMinimumWidth(widthForTitle(box, title) - margins);
    }

    const bool ok = box->exec() == QDialog::Accepted && box;
    const QString answer = ok ? box->textValue() : QString();
    delete box;
    if (accepted)
        *accepted = ok;
    return answer;
}

} // namespace Tessary
