#pragma once

#include <QColor>
#include <QDialog>

namespace Tessary {

// A frameless, translucent dialog whose content sits on a rounded, shadowed
// surface. Under a window manager that does not composite, the corners may
// show black: the surface is what counts.
class RoundedCornersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RoundedCornersDialog(QWidget *parent = nullptr);

    void setSurfaceColor(const QColor &color);

protected:
    QWidget *surface() const { return m_surface; }

private:
    QWidget *m_surface;
};

} // namespace Tessary
