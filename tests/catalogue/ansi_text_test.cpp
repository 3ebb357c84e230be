/*
 * Checks the catalogue's Windows-1252 conversion, case folding and case-blind search against each
 * other, against the database tool's converter and against the core's byte folding and sort
 * tables. Most checks build their texts from all 256 bytes, or walk every character of the Basic
 * Multilingual Plane, so a single wrong entry in any table fails. The case-blind search is always
 * compared with FoldCase followed by QString::indexOf, first on chosen rows and then on a thousand
 * random texts.
 */
#include "catalogue/ansi_text.h"
#include "catalogue/list_order.h"
#include "database/ansi_fold.h"
#include "utf8_text.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orvane::catalogue;
using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test; a slot ending in _data adds the rows that the slot of
// the same name reads with QFETCH, once per row.
class AnsiTextTest final : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTripsAsOneCharacter();
    void databaseToolConvertsAsTheProgramDoes();
    void bytesMapToTheirCharacters_data();
    void bytesMapToTheirCharacters();
    void charactersOutsideTheCodePageBecomeQuestionMarks_data();
    void charactersOutsideTheCodePageBecomeQuestionMarks();
    void foldCaseJoinsTheCasesOfTheCodePage_data();
    void foldCaseJoinsTheCasesOfTheCodePage();
    void foldCaseKeepsEveryByteOneCharacter();
    void encodeAnsiRefusesCharactersOutsideTheCodePage();
    void indexOfIgnoringCaseFindsWhatFoldedTextsHold_data();
    void indexOfIgnoringCaseFindsWhatFoldedTextsHold();
    void indexOfIgnoringCaseAgreesWithFoldedTexts();
    void byteFoldingAgreesWithTheToolkitForEveryByte();
};

void AnsiTextTest::everyByteRoundTripsAsOneCharacter()
{
    // Bytes 0 to 255 in order, so character i of the converted text stands for byte i.
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    const QString text = FromAnsi(bytes);
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToAnsi(text), bytes);

    // No two bytes share a character.
    QSet<QChar> characters(text.begin(), text.end());
    // 256 distinct characters from 256 bytes means FromAnsi is one-to-one, which is what lets
    // ToAnsi undo it exactly.
    QCOMPARE(characters.size(), 256);
}

// orvane-db converts between the database's bytes and UTF-8; every byte must give the character
// the windows show, and every character the byte the windows would store, or a refusal where they
// have none.
void AnsiTextTest::databaseToolConvertsAsTheProgramDoes()
{
    // Each byte is converted alone, so a mismatch names the byte that differs.
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const QByteArray utf8 = FromAnsi(byte).toUtf8();
        QCOMPARE(QByteArray::fromStdString(orvane::tools::Windows1252ToUtf8(byte)), utf8);
    }
    for (char32_t c = 0; c < 0x10000; ++c) {
        // A lone surrogate is not a character and has no UTF-8 form of its own, so these units are
        // skipped.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const QString character(QChar(static_cast<char16_t>(c)));
        // Stored holds a byte only when EncodeAnsi succeeds, so it is compared only then.
        char stored = 0;
        const bool inCodePage = EncodeAnsi(character, &stored);
        orvane::tools::Utf8Refusal refusal;
        const auto bytes =
            orvane::tools::Utf8ToWindows1252(character.toUtf8().toStdString(), refusal);
        // The tool must refuse exactly the characters EncodeAnsi refuses, and accept all the rest.
        QCOMPARE(bytes.has_value(), inCodePage);
        if (inCodePage) {
            QCOMPARE(*bytes, std::string(1, stored));
        }
    }
}

void AnsiTextTest::bytesMapToTheirCharacters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");
    QTest::newRow("nul") << 0x00 << 0x0000;
    QTest::newRow("CR") << 0x0D << 0x000D;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // The unassigned bytes map to the C1 control of the same number, so they still round trip.
    QTest::newRow("unassigned 81") << 0x81 << 0x0081;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("OE") << 0x8C << 0x0152;
    QTest::newRow("unassigned 8D") << 0x8D << 0x008D;
    QTest::newRow("unassigned 8F") << 0x8F << 0x008F;
    QTest::newRow("unassigned 90") << 0x90 << 0x0090;
    QTest::newRow("right single quote") << 0x92 << 0x2019;
    QTest::newRow("em dash") << 0x97 << 0x2014;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("oe") << 0x9C << 0x0153;
    QTest::newRow("unassigned 9D") << 0x9D << 0x009D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("no-break space") << 0xA0 << 0x00A0;
    QTest::newRow("e acute") << 0xE9 << 0x00E9;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
}

void AnsiTextTest::bytesMapToTheirCharacters()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    // Each row is checked both ways: byte to character and character back to byte.
    const std::string bytes(1, static_cast<char>(byte));
    QCOMPARE(FromAnsi(bytes), QString(QChar(character)));
    QCOMPARE(ToAnsi(QString(QChar(character))), bytes);
}

void AnsiTextTest::charactersOutsideTheCodePageBecomeQuestionMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // U+0080 and U+009F are control characters with no byte: their bytes stand for the euro sign
    // and the capital Y with diaeresis.
    QTest::newRow("U+0080") << u"a\u0080b"_s << QByteArray("a?b");
    QTest::newRow("U+009F") << u"\u009F"_s << QByteArray("?");
    QTest::newRow("Greek") << u"\u03B1\u03B2"_s << QByteArray("??");
    QTest::newRow("CJK between letters") << u"x\u4E2Dy"_s << QByteArray("x?y");
    // The euro sign has byte 0x80, so it is kept while the control U+0080 is not.
    QTest::newRow("euro kept") << u"5 \u20AC"_s << QByteArray("5 \x80");
}

void AnsiTextTest::charactersOutsideTheCodePageBecomeQuestionMarks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Each character without a byte becomes one question mark, so these texts keep their length.
    QCOMPARE(QByteArray::fromStdString(ToAnsi(text)), bytes);
}

void AnsiTextTest::foldCaseJoinsTheCasesOfTheCodePage_data()
{
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::newRow("ASCII") << u"THE KEY"_s << u"the key"_s;
    QTest::newRow("e acute") << u"\u00C9"_s << u"\u00E9"_s;
    QTest::newRow("s caron") << u"\u0160"_s << u"\u0161"_s;
    QTest::newRow("oe ligature") << u"\u0152"_s << u"\u0153"_s;
    // Capital Y with diaeresis (byte 0x9F) folds to byte 0xFF, across the signs range.
    QTest::newRow("y diaeresis") << u"\u0178"_s << u"\u00FF"_s;
    QTest::newRow("z caron") << u"\u017D"_s << u"\u017E"_s;
    QTest::newRow("A ring") << u"\u00C5RE"_s << u"\u00E5re"_s;
    QTest::newRow("thorn") << u"\u00DE"_s << u"\u00FE"_s;
}

void AnsiTextTest::foldCaseJoinsTheCasesOfTheCodePage()
{
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    QCOMPARE(FoldCase(upper), FoldCase(lower));
    // Comparing with the small form proves that folding lowers the text, not merely that both
    // cases land on the same value.
    QCOMPARE(FoldCase(upper), lower);
}

void AnsiTextTest::foldCaseKeepsEveryByteOneCharacter()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    const QString text = FromAnsi(bytes);
    const QString folded = FoldCase(text);
    // Equal sizes mean folding never grows a character, so a place found in the folded text is the
    // same place in the original.
    QCOMPARE(folded.size(), text.size());
    // Characters without a case, digits and punctuation among them, stay as they are.
    for (const QChar c : u"0123456789 !?.,'-\u00D7\u00F7\u20AC\u2019"_s) {
        QCOMPARE(FoldCase(QString(c)), QString(c));
    }
}

void AnsiTextTest::encodeAnsiRefusesCharactersOutsideTheCodePage()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    // One output byte per character, so the buffer needs exactly 256 bytes.
    std::string encoded(bytes.size(), '\0');
    QVERIFY(EncodeAnsi(FromAnsi(bytes), encoded.data()));
    QCOMPARE(encoded, bytes);

    char out[4] = {};
    QVERIFY(!EncodeAnsi(u"a\u0080"_s, out));
    QVERIFY(!EncodeAnsi(u"\u03B1"_s, out));
    // Only the first two bytes of out are compared, the ones this call writes.
    QVERIFY(EncodeAnsi(u"?\u20AC"_s, out));
    QCOMPARE(std::string(out, 2), std::string("?\x80"));
}

void AnsiTextTest::indexOfIgnoringCaseFindsWhatFoldedTextsHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    // "Go north. Use " is 14 characters long, so "the KEY" begins at 14.
    QTest::newRow("letter case") << u"Go north. Use the KEY."_s << u"the key"_s << 0 << 14;
    // Starting at 1 skips the match at 0; the next match is at 4.
    QTest::newRow("from after the first") << u"key Key KEY"_s << u"key"_s << 1 << 4;
    QTest::newRow("overlapping") << u"aaaa"_s << u"AA"_s << 2 << 2;
    QTest::newRow("at the end") << u"abc"_s << u"BC"_s << 0 << 1;
    // From 2 only one character is left, too few for "BC", so the result is -1.
    QTest::newRow("past the last place") << u"abc"_s << u"BC"_s << 2 << -1;
    QTest::newRow("none") << u"abc"_s << u"x"_s << 0 << -1;
    QTest::newRow("longer than the text") << u"ab"_s << u"abc"_s << 0 << -1;
    // Folded, the text reads "café škoda", and "é šk" begins at 3.
    QTest::newRow("accents and carons")
        << u"caf\u00C9 \u0160KODA"_s << u"\u00E9 \u0161k"_s << 0 << 3;
    // CR and LF count as two characters, so "two" begins at 5.
    QTest::newRow("line ends count") << u"one\r\ntwo"_s << u"TWO"_s << 0 << 5;
    // A start past the end finds nothing rather than failing, as indexOf also gives -1.
    QTest::newRow("from past the end") << u"abc"_s << u"a"_s << 4 << -1;
}

void AnsiTextTest::indexOfIgnoringCaseFindsWhatFoldedTextsHold()
{
    QFETCH(QString, text);
    QFETCH(QString, wanted);
    QFETCH(int, from);
    QFETCH(int, found);
    QCOMPARE(IndexOfIgnoringCase(text, wanted, from), qsizetype{found});
    QCOMPARE(IndexOfIgnoringCase(text, wanted, from),
             FoldCase(text).indexOf(FoldCase(wanted), from));
}

void AnsiTextTest::indexOfIgnoringCaseAgreesWithFoldedTexts()
{
    // A fixed seed makes the random texts the same on every run.
    QRandomGenerator random(1997);
    // The Kelvin sign folds to k: a character beyond 255 that matches one below it.
    const QString letters = u"aAbBkK\u212A\u00C9\u00E9\u0160\u0161\u03A9\u03C9\r\n"_s;
    for (int round = 0; round < 1000; ++round) {
        QString text;
        // Lengths run 0 to 59 and the wanted text 1 to 4 characters; the start may equal the
        // length, which tests the empty tail.
        const int length = static_cast<int>(random.bounded(60));
        for (int c = 0; c < length; ++c) {
            text += letters[random.bounded(letters.size())];
        }
        QString wanted;
        const int wantedLength = static_cast<int>(random.bounded(4)) + 1;
        for (int c = 0; c < wantedLength; ++c) {
            wanted += letters[random.bounded(letters.size())];
        }
        const auto from = static_cast<qsizetype>(random.bounded(length + 1));
        QCOMPARE(IndexOfIgnoringCase(text, wanted, from),
                 FoldCase(text).indexOf(FoldCase(wanted), from));
    }
}

// The byte folding of the core, which the text search uses, is the toolkit's folding of each
// byte's character, kept as a byte: the one byte whose folded character is outside the code page,
// the micro sign, stays itself. The sorted order reads the same table.
void AnsiTextTest::byteFoldingAgreesWithTheToolkitForEveryByte()
{
    for (int byte = 0; byte < 256; ++byte) {
        const QString character = FromAnsi(std::string(1, static_cast<char>(byte)));
        // The character of the byte is folded as one UTF-16 unit, as the core folds it.
        const char16_t folded = FoldCaseChar(character[0].unicode());
        char expected = 0;
        // Only the micro sign may fold outside the code page; any other byte doing so fails here.
        if (!EncodeAnsi(QStringView(&folded, 1), &expected)) {
            QCOMPARE(byte, 0xB5);
            expected = static_cast<char>(byte);
        }
        QCOMPARE(orvane::database::kAnsiFold[static_cast<std::size_t>(byte)],
                 static_cast<unsigned char>(expected));
        // The sort key table for bytes must agree with SortKey on each byte's character.
        QCOMPARE(ByteSortKeys()[static_cast<std::size_t>(byte)], SortKey(character[0].unicode()));
    }
}

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// defined in this .cpp file.
QTEST_GUILESS_MAIN(AnsiTextTest)
#include "ansi_text_test.moc"
