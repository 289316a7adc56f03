// Stock-taking terminal files: field splitting, encodings (UTF-8 with and without a mark, GBK,
// UTF-16), line endings, the malformed lines that still take their row and are listed, the files
// refused whole, a file far larger than the window, and the import sheet's rules (first empty
// rows, the 1000-row window, the count, the check before the bill is made).
#include "core/TerminalFile.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;
using namespace cl::terminal;

namespace {

// Encodes text into GBK bytes with Qt's QStringEncoder, so a test can build a file as a terminal
// writing GBK would save it; gbkAndUtf8ReadTheSame compares such bytes against the UTF-8 form of
// the same text.
QByteArray gbk(const QString& s) {
    QStringEncoder e("GBK");
    return e.encode(s);
}

QString summary(const TerminalRead& r) {
    QStringList parts;
    for (const ScannedLine& l : r.lines)
        parts << QStringLiteral("%1:%2=%3%4")
                     .arg(l.line)
                     .arg(l.barcode, l.quantityText, l.quantity ? QString() : QStringLiteral("?"));
    return parts.join(QLatin1Char(' '));
}

// Keeps the problems in their order, so the tests compare both the exact wording and the sequence
// of the listed problems.
QStringList problemTexts(const TerminalRead& r) {
    QStringList out;
    for (const LineProblem& p : r.problems)
        out << p.text();
    return out;
}

} // namespace

class TestTerminalFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fields_data();
    void fields();
    void files_data();
    void files();
    void refusedFiles_data();
    void refusedFiles();
    void hugeFileReadsOnlyTheWindow();
    void gbkAndUtf8ReadTheSame();
    void sheetFillsFirstEmptyRowsAndCounts();
    void sheetWindowHoldsAThousand();
    void sheetChecks();
};

// Comma mode: blanks also split fields and are trimmed, empty fields between or after separators
// are kept, and quotes keep inner blanks, with a doubled quote giving one quote. Tab mode: a run
// of tabs and blanks is one separator and a comma is plain text.
void TestTerminalFile::fields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("comma") << "6901,3" << false << QStringList{"6901", "3"};
    QTest::newRow("blanks around") << "  6901 , 3  " << false << QStringList{"6901", "3"};
    QTest::newRow("blank separates too") << "6901 3" << false << QStringList{"6901", "3"};
    QTest::newRow("empty middle field") << "6901,,3" << false << QStringList{"6901", "", "3"};
    QTest::newRow("trailing separator") << "6901," << false << QStringList{"6901", ""};
    QTest::newRow("quoted") << "\"69 01\",\"3\"" << false << QStringList{"69 01", "3"};
    QTest::newRow("doubled quote") << "\"a\"\"b\",1" << false << QStringList{"a\"b", "1"};
    QTest::newRow("tab") << "6901\t3" << true << QStringList{"6901", "3"};
    // Unlike ",," in comma mode, which yields an empty field, "\t\t " is one separator here, so
    // only two fields come out.
    QTest::newRow("tab runs") << "6901\t\t 3" << true << QStringList{"6901", "3"};
    QTest::newRow("comma under tab") << "6901,3" << true << QStringList{"6901,3"};
    QTest::newRow("only one field") << "6901" << false << QStringList{"6901"};
}

void TestTerminalFile::fields() {
    QFETCH(QString, line);
    QFETCH(bool, tab);
    QFETCH(QStringList, expected);
    // The bool column only picks the separator; each row's whole expected field list is compared,
    // empty fields included.
    QCOMPARE(splitFields(line, tab ? Separator::Tab : Separator::Comma), expected);
}

// Each row gives the raw file bytes, the summary() of the lines expected and the problem texts
// expected, in order.
void TestTerminalFile::files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("plain LF") << QByteArray("A1,2\nB2,3.5\n") << "1:A1=2 2:B2=3.5" << QStringList{};
    QTest::newRow("CR LF and BOM") << QByteArray("\xEF\xBB\xBF"
                                                 "A1,2\r\nB2,3\r\n")
                                   << "1:A1=2 2:B2=3" << QStringList{};
    QTest::newRow("blank lines skipped, numbers kept")
        << QByteArray("\r\nA1,2\r\n   \r\nB2,3") << "2:A1=2 4:B2=3" << QStringList{};
    QTest::newRow("missing second field takes its row")
        << QByteArray("A1,2\nB2\nC3,1\n") << "1:A1=2 2:B2=? 3:C3=1"
        << QStringList{QStringLiteral("第2行：条码“B2”后没有数量")};
    QTest::newRow("empty second field")
        << QByteArray("A1,\n") << "1:A1=?" << QStringList{QStringLiteral("第1行：条码“A1”后没有数量")};
    // Exponent notation is refused as a number, while a minus sign is accepted: "-2" shows no "?"
    // and lists no problem.
    QTest::newRow("quantity not a number")
        << QByteArray("A1,abc\nB2,1e3\nC3,-2\n") << "1:A1=abc? 2:B2=1e3? 3:C3=-2"
        << QStringList{QStringLiteral("第1行：数量“abc”不是合法的数字"),
                       QStringLiteral("第2行：数量“1e3”不是合法的数字")};
    QTest::newRow("no barcode") << QByteArray(",5\nA1,1\n") << "2:A1=1"
                                << QStringList{QStringLiteral("第1行：没有条码，未导入")};
    QTest::newRow("overlong line") << (QByteArray(2000, 'x') + ",1\nA1,1\n") << "2:A1=1"
                                   << QStringList{QStringLiteral("第1行：该行超过1024个字符，未导入")};
    // The explicit length 14 (2 mark bytes plus 6 UTF-16LE units of 2 bytes) keeps the embedded
    // NULs that would otherwise end the literal.
    QTest::newRow("UTF-16 with mark") << QByteArray("\xFF\xFE"
                                                    "A\0"
                                                    "1\0"
                                                    ",\0"
                                                    "2\0"
                                                    "\r\0\n\0",
                                                    14)
                                      << "1:A1=2" << QStringList{};
    // Fields after the second are ignored, even when their bytes are GBK rather than UTF-8.
    QTest::newRow("GBK name in third field")
        << (QByteArray("A1,2,") + gbk(QStringLiteral("螺丝刀")) + "\n") << "1:A1=2" << QStringList{};
}

// Every file here must read without error; problemCount must match the listed problems, not only
// the texts.
void TestTerminalFile::files() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, lines);
    QFETCH(QStringList, problems);
    const TerminalRead r = parseTerminalBytes(bytes, Separator::Comma);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(summary(r), lines);
    QCOMPARE(problemTexts(r), problems);
    QCOMPARE(r.problemCount, problems.size());
}

// These files are refused whole; the error names the first offending line.
void TestTerminalFile::refusedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // The explicit size 16 (5 + 5 + 6 bytes) keeps the NUL, which sits on the third line.
    QTest::newRow("NUL on line 3") << QByteArray("A1,1\nA2,2\nA3\0,3\n", 16)
                                   << QStringLiteral("第3行含有二进制数据，该文件不是盘点机导出的文本文件。");
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("an image") << png
                              << QStringLiteral("第3行含有二进制数据，该文件不是盘点机导出的文本文件。");
    // A 0x81 byte followed by a blank is valid neither as UTF-8 nor as a GBK pair, since a blank
    // cannot be the second byte of a GBK character.
    QTest::newRow("neither UTF-8 nor GBK")
        << QByteArray("A1,1\n\x81 ,2\n")
        << QStringLiteral("第2行的文字既不是UTF-8也不是GBK编码，该文件不是盘点机导出的文本文件。");
    QTest::newRow("marked UTF-8 but not")
        << QByteArray("\xEF\xBB\xBF"
                      "A1,1\nB\xC4\xE3,2\n")
        << QStringLiteral("第2行的文字不是有效的UTF-8编码，无法读取该文件。");
}

void TestTerminalFile::refusedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const TerminalRead r = parseTerminalBytes(bytes, Separator::Comma);
    QCOMPARE(r.error, error);
    QVERIFY(r.lines.isEmpty());
}

// 100,000 lines of 18 bytes make a 1.8 MB block; 30 blocks give 54,000,000 bytes, above the
// 52,428,800 checked below. The reader must stop at SheetRows lines, flag truncated and
// roomFilled, and finish within 5 seconds.
void TestTerminalFile::hugeFileReadsOnlyTheWindow() {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int i = 0; i < 100000; ++i)
            block += "6901234567890,12\r\n"; // 18 bytes a line
        for (int i = 0; i < 30; ++i)         // 54 MB
            f.write(block);
    }
    // Checks the premise: a file smaller than this would not test the window.
    QVERIFY(QFileInfo(path).size() > 50 * 1024 * 1024);
    QElapsedTimer t;
    t.start();
    const TerminalRead r = readTerminalFile(path, Separator::Comma);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.truncated);
    QVERIFY(r.roomFilled);
    QCOMPARE(r.lines.size(), SheetRows);
    // Every line is valid and none is skipped, so the last kept line number equals the window
    // size.
    QCOMPARE(r.lines.last().line, SheetRows);
    QVERIFY2(t.elapsed() < 5000, "reading a large file must not take long");

    // A large file of one endless line is reported, not read into memory whole.
    const QString oneLine = dir.filePath("oneline.txt");
    {
        QFile f(oneLine);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 6 MiB with no line end: the read succeeds, yields no line and reports truncated.
        f.write(QByteArray(6 * 1024 * 1024, 'x'));
    }
    const TerminalRead o = readTerminalFile(oneLine, Separator::Comma);
    QVERIFY(o.ok());
    QVERIFY(o.lines.isEmpty());
    QVERIFY(o.truncated);

    // A missing file gives an error text rather than lines.
    const TerminalRead missing = readTerminalFile(dir.filePath("none.txt"), Separator::Comma);
    QVERIFY(missing.error.startsWith(QStringLiteral("无法打开文件")));
}

void TestTerminalFile::gbkAndUtf8ReadTheSame() {
    const QString text = QStringLiteral("条码甲,3\r\n6902\t4\r\n");
    const TerminalRead u = parseTerminalBytes(text.toUtf8(), Separator::Comma);
    const TerminalRead g = parseTerminalBytes(gbk(text), Separator::Comma);
    QCOMPARE(u.encoding, Encoding::Utf8);
    QCOMPARE(g.encoding, Encoding::Gbk);
    QCOMPARE(summary(u), QStringLiteral("1:条码甲=3 2:6902=4"));
    QCOMPARE(summary(g), summary(u));
}

// Row 0 is taken and row 2's all-blank barcode counts as empty, so the three lines fill rows 1, 2
// and 3 and the count grows from 1 to 4. Parsed quantities take the pattern's two decimals (2 →
// "2.00", 1.5 → "1.50"); "x" stays as typed. firstBadQuantity is zero-based (2), badQuantityText
// shows it one-based (row 3).
void TestTerminalFile::sheetFillsFirstEmptyRowsAndCounts() {
    CountSheet sheet;
    sheet.row(0).barcode = "KEEP";
    sheet.row(0).quantity = "1";
    sheet.row(2).barcode = "  ";
    sheet.setCount(1);
    const TerminalRead r = parseTerminalBytes("A,2\nB,x\nC,1.5\n", Separator::Comma);
    QCOMPARE(sheet.fill(r.lines, "0.00"), 3);
    QCOMPARE(sheet.count(), 4);
    QCOMPARE(sheet.rows().at(0).barcode, QString("KEEP"));
    QCOMPARE(sheet.rows().at(1).barcode, QString("A"));
    QCOMPARE(sheet.rows().at(1).quantity, QString("2.00"));
    QCOMPARE(sheet.rows().at(2).barcode, QString("B")); // a blank barcode counts as empty
    QCOMPARE(sheet.rows().at(2).quantity, QString("x"));
    QCOMPARE(sheet.rows().at(3).quantity, QString("1.50"));
    QCOMPARE(sheet.firstBadQuantity(), 2);
    QCOMPARE(badQuantityText(sheet.firstBadQuantity()), QStringLiteral("第3行的数量不是合法的数字"));
    sheet.clear();
    QCOMPARE(sheet.count(), 0);
    QVERIFY(!sheet.anyBarcode());
    QCOMPARE(sheet.firstBadQuantity(), -1);
}

// 1200 lines are offered but the parse keeps 1000; the last barcode is 690000 + 1000.
void TestTerminalFile::sheetWindowHoldsAThousand() {
    QByteArray bytes;
    for (int i = 1; i <= 1200; ++i)
        bytes += QByteArray::number(690000 + i) + "\t" + QByteArray::number(i % 9) + "\n";
    const TerminalRead r = parseTerminalBytes(bytes, Separator::Tab);
    QCOMPARE(r.lines.size(), 1000);
    QVERIFY(r.roomFilled);
    CountSheet sheet;
    QCOMPARE(sheet.fill(r.lines, "0"), 1000);
    QCOMPARE(sheet.count(), 1000);
    QCOMPARE(sheet.rows().last().barcode, QString("691000"));
    // A second file into a full sheet fills nothing and leaves the count.
    QCOMPARE(sheet.fill(r.lines, "0"), 0);
    QCOMPARE(sheet.count(), 1000);
}

// Rows without a barcode are never checked; a barcode without quantity is bad, and a quantity
// padded with blanks is accepted.
void TestTerminalFile::sheetChecks() {
    CountSheet sheet;
    QVERIFY(!sheet.anyBarcode());
    sheet.row(5).quantity = "abc"; // a quantity without barcode is not looked at
    QCOMPARE(sheet.firstBadQuantity(), -1);
    sheet.row(7).barcode = "X";
    QCOMPARE(sheet.firstBadQuantity(), 7); // no quantity
    sheet.row(7).quantity = " 3 ";
    QCOMPARE(sheet.firstBadQuantity(), -1);
    QVERIFY(sheet.anyBarcode());
}

QTEST_GUILESS_MAIN(TestTerminalFile)
#include "tst_terminalfile.moc"
