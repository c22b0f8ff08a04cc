// Reads a generated 10 MB reading list in the XML form and one in the JSON
// form with readCblFile, and times python3 parsing the same files
// (xml.dom.minidom.parse, json.load) inside its own process, so that its
// start is not counted. Target: not slower than Python.
//
//   bench_cbl_read [megabytes]     (default 10)

#include "benchtiming.h"
#include "cbl/cblreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Builds both documents in memory, stores them in a temporary folder and prints one line of
// figures per form. The flow starts in main, which generates and writes the lists and then calls
// report for one form after the other. There readCblFile is timed through Bench::medianMs,
// pythonMs times a child process on the same path, and the two medians are divided. Both lists
// must be on disk before report runs, since each side is handed a path. The generated text depends
// on the requested size alone, so repeated runs parse the same bytes.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Appends whole books until the text has reached the requested size, so the result overshoots by
// at most one book plus the closing tags. A size of zero or less gives a list without books.
QByteArray xmlList(qsizetype bytes)
{
    QByteArray xml
            = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ReadingList xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n  <Name>Bench &amp; list</Name>\n"
              "  <NumIssues>0</NumIssues>\n  <Books>\n";
    for (int n = 0; xml.size() < bytes; ++n) {
        // The moduli differ so that the values do not repeat in step: n = 300 gives series suffix
        // 0 again, but Number 300, Year 2008 and Issue 100300. Each Series also holds an entity,
        // so decoding is part of the timed work.
        xml += "    <Book Series=\"The Amazing Spider-Man &amp;amp; Friends " + QByteArray::number(n % 300)
                + "\" Number=\"" + QByteArray::number(n % 700) + "\" Volume=\"" + QByteArray::number(1960 + n % 60)
                + "\" Year=\"" + QByteArray::number(1960 + n % 63) + "\">\n      <Database Name=\"cv\" Series=\""
                + QByteArray::number(4000 + n % 300) + "\" Issue=\"" + QByteArray::number(100000 + n)
                + "\" />\n    </Book>\n";
    }
    xml += "  </Books>\n  <Matchers />\n</ReadingList>\n";
    return xml;
}

QByteArray jsonList(qsizetype bytes)
{
    QByteArray json = "{\n  \"fileDetails\": {\"UUID\": \"b6557071-962f-4c8c-acbb-a50a2ec2aab4\", \"version\": 1},\n"
                      "  \"listDetails\": {\"name\": \"Bench\", \"startYear\": 2022},\n  \"issueList\": [\n";
    for (int n = 0; json.size() < bytes; ++n) {
        // JSON allows no comma after the last element, and the loop cannot tell which object will
        // be the last, so the comma goes before each object except the first.
        if (n > 0)
            json += ",\n";
        json += "    {\"seriesName\": \"The Amazing Spider-Man " + QByteArray::number(n % 300)
                + "\", \"seriesStartYear\": " + QByteArray::number(1960 + n % 60) + ", \"issueNumber\": \""
                + QByteArray::number(n % 700)
                + "\", \"issueCoverDate\": \"2022-02-01\", \"id\": [{\"name\": "
                  "\"comicvine\", \"series\": \"112161\", \"issue\": \""
                + QByteArray::number(100000 + n) + "\"}, {\"name\": \"metron\", \"series\": \"47\", \"issue\": \""
                + QByteArray::number(n) + "\"}]}";
    }
    json += "\n  ]\n}\n";
    return json;
}

// True only if the file opens and takes the full length. The destructor closes the file on return,
// so a reader that follows finds the bytes flushed.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The median of five parses inside python3, in milliseconds; -1 without python3.
double pythonMs(const QString &statement, const QString &path)
{
    // Six passes run and the first is dropped as a warm-up; of the five sorted times, index 5 // 2
    // = 2 is the median. The statement replaces %1 at the loop's indentation, so it has to fit on
    // one line.
    const QString script = QStringLiteral("import sys, time, json, xml.dom.minidom\n"
                                          "times = []\n"
                                          "for i in range(6):\n"
                                          "    start = time.perf_counter()\n"
                                          "    %1\n"
                                          "    times.append(time.perf_counter() - start)\n"
                                          "times = sorted(times[1:])\n"
                                          "print(times[len(times) // 2] * 1000)\n")
                                   .arg(statement);
    QProcess python;
    // After -c and the script, the path arrives as sys.argv[1], which the statements read. No
    // shell is involved, so the script needs no quoting.
    python.start(QStringLiteral("python3"), { QStringLiteral("-c"), script, path });
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed().toDouble();
}

void report(const QString &form, const QString &path, const QString &statement)
{
    qsizetype books = 0;
    bool read = true;
    // Both flags are set anew by each call, so the printed values are those of the last one. The
    // result is local to the lambda, which puts freeing the list inside the call too.
    const double oursMs = Bench::medianMs(5, [&] {
        const CblReadResult result = readCblFile(path);
        read = std::holds_alternative<CblReadingList>(result);
        books = read ? std::get<CblReadingList>(result).books.size() : 0;
    });
    const double theirsMs = pythonMs(statement, path);
    // A ratio below 1 means readCblFile was faster: 120 ms against 400 ms prints 0.30x. When
    // pythonMs returned -1, the ratio is printed as 0.00.
    out() << QStringLiteral("%1, %2 MB, %3 books: readCblFile %4 ms, python3 %5 ms = %6x Python (target: at most 1x)%7")
                     .arg(form)
                     .arg(QFile(path).size() / 1e6, 0, 'f', 1)
                     .arg(books)
                     .arg(oursMs, 0, 'f', 1)
                     .arg(theirsMs, 0, 'f', 1)
                     .arg(theirsMs > 0 ? oursMs / theirsMs : 0.0, 0, 'f', 2)
                     .arg(read ? QString() : QStringLiteral(", READ FAILED"))
          << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is not a number converts to 0, which yields lists without entries.
    const qsizetype megabytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 10;
    QTemporaryDir dir;
    const QString xmlPath = dir.filePath(QStringLiteral("list.cbl"));
    const QString jsonPath = dir.filePath(QStringLiteral("list.json"));
    if (!write(xmlPath, xmlList(megabytes * 1000 * 1000)) || !write(jsonPath, jsonList(megabytes * 1000 * 1000))) {
        out() << "could not write the lists" << Qt::endl;
        return 1;
    }
    report(QStringLiteral("XML"), xmlPath, QStringLiteral("xml.dom.minidom.parse(sys.argv[1])"));
    report(QStringLiteral("JSON"), jsonPath, QStringLiteral("json.load(open(sys.argv[1], 'rb'))"));
    return 0;
}
