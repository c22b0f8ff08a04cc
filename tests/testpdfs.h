#pragma once

// Writes small PDF files by hand for tests and benchmarks: pages of 200 by
// 300 points, each blank or covered by one JPEG image, so a reader renders
// them without any PDF writer in the loop.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSize>
#include <QString>

namespace TestPdfs {

// One page: a JPEG of that pixel size drawn over the whole page, or blank
// when jpeg is empty.
struct Page
{
    QByteArray jpeg;
    QSize pixels;
};

inline bool writePdf(const QString &path, const QList<Page> &pages)
{
    // Objects 1 and 2 are the catalog and the page tree; each page then
    // takes three: the page, its content and its image.
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(3 + 3 * i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    for (int i = 0; i < pages.size(); ++i) {
        const Page &page = pages.at(i);
        const QByteArray content = QByteArray::number(4 + 3 * i) + " 0 R";
        const QByteArray image = QByteArray::number(5 + 3 * i) + " 0 R";
        const QByteArray resources
                = page.jpeg.isEmpty() ? QByteArray() : " /Resources << /XObject << /Im0 " + image + " >> >>";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " + content + resources + " >>");
        const QByteArray draw = page.jpeg.isEmpty() ? QByteArray() : "q 200 0 0 300 0 0 cm /Im0 Do Q";
        objects.append("<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw + "\nendstream");
        objects.append("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(page.pixels.width())
                       + " /Height " + QByteArray::number(page.pixels.height())
                       + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length "
                       + QByteArray::number(page.jpeg.size()) + " >>\nstream\n" + page.jpeg + "\nendstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

} // namespace TestPdfs
