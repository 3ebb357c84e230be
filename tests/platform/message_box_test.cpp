/*
 * Tests the message box in two modes. With the recorder started, MsgBox shows nothing: it keeps
 * each box's text, buttons and caption as given, and answers from a queue or by default. With the
 * recorder stopped, a real modal QMessageBox is shown, and a zero-time timer answers it by
 * pressing a button found by its text. Every test relies on cleanup stopping the recorder and
 * clearing what was shown, so each one starts with no queued answer and no record.
 */
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace orvane::platform;
using namespace Qt::StringLiterals;

namespace
{

// What the box on screen showed when it was answered.
struct SeenBox {
    QString caption;
    QString text;
    QStringList buttons;
};

// Answers the next modal message box by pressing the button with `buttonText` on it.
void AnswerNextBox(const QString& buttonText, SeenBox* seen)
{
    // A zero-time timer runs once MsgBox has entered the box's own event loop, when the box can be
    // found as the active modal widget.
    QTimer::singleShot(0, [buttonText, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If the box is not up yet, the timer is set again, and this repeats until a message box
        // is the active modal widget.
        if (box == nullptr) {
            AnswerNextBox(buttonText, seen);
            return;
        }
        seen->caption = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton* button : box->buttons()) {
            // Mnemonic ampersands are removed so texts compare with plain words such as OK; every
            // button is recorded, not only the one pressed.
            seen->buttons.append(button->text().remove(u'&'));
            if (button->text().remove(u'&') == buttonText) {
                button->click();
            }
        }
    });
}

} // namespace

class MessageBoxTest final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void recorderKeepsTextAndButtonsAsGiven();
    void recorderAnswersInQueueOrderThenByDefault();
    void stopDropsTheQueuedAnswersAndShowsBoxesAgain();
    void boxShowsLineBreaksAndReturnsTheButton_data();
    void boxShowsLineBreaksAndReturnsTheButton();
};

void MessageBoxTest::cleanup()
{
    message_box_recorder::Stop();
    message_box_recorder::ClearShown();
}

void MessageBoxTest::recorderKeepsTextAndButtonsAsGiven()
{
    message_box_recorder::Start();
    const QString printError =
        u"Error! Couldn't print solve... Error: 1286\r\n\r\nPlease check your printer settings"_s;
    const QString withLoneCr = u"Line one\r\r\nLine two"_s;
    // Given without buttons or caption, the box is recorded with OK and the default caption; its
    // text keeps the CR LF pairs as given.
    MsgBox(printError);
    MsgBox(withLoneCr, kButtonsOk, u"Custom"_s);
    MsgBox(u"Do you wish to exit Orvane '97?"_s, kButtonsYesNo, u"Quit"_s);

    const QList<ShownMessageBox> shown = message_box_recorder::Shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, printError);
    QCOMPARE(shown[0].buttons, kButtonsOk);
    QCOMPARE(shown[0].caption, u"Orvane '97"_s);
    QCOMPARE(shown[1].text, withLoneCr);
    QCOMPARE(shown[1].caption, u"Custom"_s);
    QCOMPARE(shown[2].buttons, kButtonsYesNo);
    QCOMPARE(shown[2].caption, u"Quit"_s);
}

void MessageBoxTest::recorderAnswersInQueueOrderThenByDefault()
{
    message_box_recorder::Start();
    message_box_recorder::QueueAnswer(kAnswerYes);
    message_box_recorder::QueueAnswer(kAnswerNo);
    QCOMPARE(MsgBox(u"first"_s, kButtonsYesNo), kAnswerYes);
    QCOMPARE(MsgBox(u"second"_s, kButtonsYesNo), kAnswerNo);
    // With the queue used up: No for a question, OK for a notice.
    QCOMPARE(MsgBox(u"third"_s, kButtonsYesNo), kAnswerNo);
    QCOMPARE(MsgBox(u"fourth"_s), kAnswerOk);
    QCOMPARE(message_box_recorder::Shown().size(), 4);

    message_box_recorder::ClearShown();
    QVERIFY(message_box_recorder::Shown().isEmpty());
}

void MessageBoxTest::stopDropsTheQueuedAnswersAndShowsBoxesAgain()
{
    message_box_recorder::Start();
    message_box_recorder::QueueAnswer(kAnswerYes);
    // Stop drops the queued Yes, so after the restart the question gets the default No.
    message_box_recorder::Stop();
    message_box_recorder::Start();
    QCOMPARE(MsgBox(u"after restart"_s, kButtonsYesNo), kAnswerNo);
    message_box_recorder::Stop();

    SeenBox seen;
    AnswerNextBox(u"OK"_s, &seen);
    // With the recorder stopped, this box is really shown and AnswerNextBox presses its OK; the
    // earlier recorded box is still in Shown.
    QCOMPARE(MsgBox(u"shown for real"_s), kAnswerOk);
    QCOMPARE(seen.text, u"shown for real"_s);
    // The box shown for real is not recorded.
    QCOMPARE(message_box_recorder::Shown().size(), 1);
}

void MessageBoxTest::boxShowsLineBreaksAndReturnsTheButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QStringList>("shownButtons");
    QTest::addColumn<int>("answer");
    QTest::newRow("CR LF pairs") << u"Error: 5\r\n\r\nPlease check"_s << kButtonsOk << u"OK"_s
                                 << u"Error: 5\n\nPlease check"_s << QStringList{u"OK"_s}
                                 << kAnswerOk;
    // A lone CR before a CR LF and the pair together become one line feed each: "one\r\r\ntwo"
    // shows as "one\n\ntwo".
    QTest::newRow("CR before CR LF") << u"one\r\r\ntwo"_s << kButtonsOk << u"OK"_s
                                     << u"one\n\ntwo"_s << QStringList{u"OK"_s} << kAnswerOk;
    QTest::newRow("Yes") << u"Do you wish to exit?"_s << kButtonsYesNo << u"Yes"_s
                         << u"Do you wish to exit?"_s << QStringList{u"Yes"_s, u"No"_s}
                         << kAnswerYes;
    QTest::newRow("No") << u"Do you wish to exit?"_s << kButtonsYesNo << u"No"_s
                        << u"Do you wish to exit?"_s << QStringList{u"Yes"_s, u"No"_s} << kAnswerNo;
}

void MessageBoxTest::boxShowsLineBreaksAndReturnsTheButton()
{
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(QString, press);
    QFETCH(QString, shownText);
    QFETCH(QStringList, shownButtons);
    QFETCH(int, answer);

    SeenBox seen;
    AnswerNextBox(press, &seen);
    QCOMPARE(MsgBox(text, buttons), answer);
    QCOMPARE(seen.caption, u"Orvane '97"_s);
    QCOMPARE(seen.text, shownText);
    // Both lists are sorted, so the order in which the box lays out its buttons does not matter.
    seen.buttons.sort();
    shownButtons.sort();
    QCOMPARE(seen.buttons, shownButtons);
}

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
