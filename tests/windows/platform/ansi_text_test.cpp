/*
 * Checks how the code page's single bytes convert to and from text characters. FromAnsi turns
 * bytes into characters, ToAnsi turns them back, and FoldCase folds letter case within the code
 * page. The round-trip tests build all 256 bytes in order and need exactly one character for each,
 * so that any byte string survives a trip through text. The table tests pin chosen bytes, and
 * characters outside the code page, to fixed results. Unassigned bytes map to the control
 * character of the same number, and characters with no byte are written as '?'. The fold tests
 * check that both cases of a letter end as its lower form, with the length kept.
 */
#include "platform/ansi_text.h"

#include <QTest>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

class AnsiTextTest final : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTripsAsOneCharacter();
    void bytesMapToTheirCharacters_data();
    void bytesMapToTheirCharacters();
    void charactersOutsideTheCodePageBecomeQuestionMarks_data();
    void charactersOutsideTheCodePageBecomeQuestionMarks();
    void foldCaseJoinsTheCasesOfTheCodePage_data();
    void foldCaseJoinsTheCasesOfTheCodePage();
    void foldCaseKeepsEveryByteOneCharacter();
};

// If FromAnsi gave two bytes the same character, ToAnsi could not return both of them. So the
// round trip and the size of the set both guard the rule of one character per byte.
void AnsiTextTest::everyByteRoundTripsAsOneCharacter()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    const QString text = FromAnsi(bytes);
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToAnsi(text), bytes);

    // No two bytes share a character.
    QSet<QChar> characters(text.begin(), text.end());
    QCOMPARE(characters.size(), 256);
}

void AnsiTextTest::bytesMapToTheirCharacters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");
    QTest::newRow("nul") << 0x00 << 0x0000;
    QTest::newRow("CR") << 0x0D << 0x000D;
    QTest::newRow("A") << 0x41 << 0x0041;
    QTest::newRow("euro") << 0x80 << 0x20AC;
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
    // A one-byte string. Values from 0x80 to 0xFF go into char with the same bit pattern, so 0xE9
    // is still the byte E9 here.
    const std::string bytes(1, static_cast<char>(byte));
    QCOMPARE(FromAnsi(bytes), QString(QChar(character)));
    // Checked both ways, so each row also pins ToAnsi's reverse lookup: for example, U+20AC has to
    // come back as the byte 0x80.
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
    // The euro sign has a byte of its own, 0x80, so it is written as that byte and not as '?'.
    QTest::newRow("euro kept") << u"5 \u20AC"_s << QByteArray("5 \x80");
}

void AnsiTextTest::charactersOutsideTheCodePageBecomeQuestionMarks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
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
    // The capital is U+0178, outside Latin-1, while the small letter is U+00FF, so the fold has to
    // join cases across that gap.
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
    // This fixes the direction of the fold: the result is the lower form itself, not just some
    // form that both cases share.
    QCOMPARE(FoldCase(upper), lower);
}

void AnsiTextTest::foldCaseKeepsEveryByteOneCharacter()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    const QString text = FromAnsi(bytes);
    const QString folded = FoldCase(text);
    // Equal size means no character folds into two, as full Unicode case folding does with ß to
    // ss, so the folded text still has one character per byte.
    QCOMPARE(folded.size(), text.size());
    // Characters without a case, digits and punctuation among them, stay as they are.
    for (const QChar c : u"0123456789 !?.,'-\u00D7\u00F7\u20AC\u2019"_s)
        QCOMPARE(FoldCase(QString(c)), QString(c));
}

QTEST_GUILESS_MAIN(AnsiTextTest)
#include "ansi_text_test.moc"
