/*
 * Table-driven check of KeyPressCode, which maps a key press to a numeric code. It gives 13, 27, 8
 * and 9 for Return or Enter, Esc, Backspace and Tab, 1 to 26 for Ctrl with a letter, the
 * character's own code for typed characters, and 0 for keys that type nothing. Rows vary whether
 * the event carries text, so the code must come from the key and modifiers even when the text is
 * empty or is just the plain letter.
 */
#include "platform/key_codes.h"

#include <QKeyEvent>
#include <QTest>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

class KeyCodesTest final : public QObject
{
    Q_OBJECT

private slots:
    void keyPressCode_data();
    void keyPressCode();
};

void KeyCodesTest::keyPressCode_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;

    QTest::newRow("Return") << int(Qt::Key_Return) << none << u"\r"_s << 13;
    // Keypad Enter is a separate Qt key, yet it gives the same 13 as Return.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << u"\r"_s << 13;
    // With no text at all, the code still follows from the key.
    QTest::newRow("Return without text") << int(Qt::Key_Return) << none << QString() << 13;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << u"\x1b"_s << 27;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << u"\b"_s << 8;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << u"\t"_s << 9;

    // Ctrl with a letter, whether or not the event carries the control character.
    QTest::newRow("Ctrl+F with text") << int(Qt::Key_F) << ctrl << u"\x06"_s << 6;
    QTest::newRow("Ctrl+F without text") << int(Qt::Key_F) << ctrl << QString() << 6;
    // The control code is the letter's place in the alphabet: F is sixth, so 6, even when the
    // event's text is "f" rather than 0x06.
    QTest::newRow("Ctrl+F with the letter as text") << int(Qt::Key_F) << ctrl << u"f"_s << 6;
    // Adding Shift leaves the control code unchanged.
    QTest::newRow("Ctrl+Shift+F") << int(Qt::Key_F) << (ctrl | shift) << QString() << 6;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << QString() << 1;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << QString() << 26;
    // A digit has no control character, so Ctrl+1 gives 0.
    QTest::newRow("Ctrl+1 types nothing") << int(Qt::Key_1) << ctrl << QString() << 0;

    QTest::newRow("letter") << int(Qt::Key_A) << none << u"a"_s << int('a');
    QTest::newRow("capital letter") << int(Qt::Key_A) << shift << u"A"_s << int('A');
    QTest::newRow("letter without text") << int(Qt::Key_Q) << none << QString() << int('q');
    // Without text, Shift chooses the capital: Key_Q gives 'Q' (81) with Shift and 'q' (113)
    // without it.
    QTest::newRow("capital without text") << int(Qt::Key_Q) << shift << QString() << int('Q');
    QTest::newRow("digit") << int(Qt::Key_7) << none << u"7"_s << int('7');
    QTest::newRow("space") << int(Qt::Key_Space) << none << u" "_s << int(' ');
    // A Latin-1 letter gives its code point, 0xE9 (233).
    QTest::newRow("accented letter") << int(Qt::Key_Eacute) << none << u"\u00E9"_s << 0xE9;

    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << QString() << 0;
    QTest::newRow("Down arrow") << int(Qt::Key_Down) << none << QString() << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << QString() << 0;
    // Delete gives 0 even though its event carries the character 0x7F, so the text alone does not
    // decide the code.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << u"\x7f"_s << 0;
}

void KeyCodesTest::keyPressCode()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, code);
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCOMPARE(KeyPressCode(&event), code);
}

QTEST_GUILESS_MAIN(KeyCodesTest)
#include "key_codes_test.moc"
