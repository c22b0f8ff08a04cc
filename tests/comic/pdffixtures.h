/*
 * Writes a minimal PDF as text, recording the byte offset of each object as it is appended so that
 * the cross-reference table can be written from real positions. Objects are numbered by the order
 * they are written in, while the references to them are computed beforehand, so the two must stay
 * in step.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

namespace Fixtures {

// A PDF written by hand: one page per size given (in points), each with a
// blue 10 × 10 point square at its lower left corner and nothing else.
inline QByteArray pdfWithPages(const QList<QSizeF> &pageSizes)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    // The offset is noted before the number is written, so the first object is 1.
    const auto object = [&](const QByteArray &body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int pages = int(pageSizes.size());
    QByteArray kids;
    // The catalog is 1 and the page tree 2; page i takes 3 + 2i and its content 4 + 2i. The third
    // page is therefore 7, drawn by 8.
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    const QByteArray content = "0 0 1 rg 0 0 10 10 re f";
    for (int i = 0; i < pages; ++i) {
        const QSizeF size = pageSizes.at(i);
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(size.width()) + " "
               + QByteArray::number(size.height()) + "] /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>");
        // Length counts the drawing commands alone, without the line break before endstream.
        object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const qsizetype xref = pdf.size();
    // One more than the objects written, for the free entry 0 that heads the table.
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    // A table entry must be exactly 20 bytes: ten digits of offset and ten characters after them,
    // the space before the line break included.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace Fixtures
