#pragma once

#include <QLabel>
#include <QString>

namespace Tessary {

// The cover shown in the comic properties: a label that takes one dropped
// image file and hands its path on. What it shows is set by its owner.
class CoverLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CoverLabel(QWidget *parent = nullptr);

signals:
    void imageDropped(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace Tessary
