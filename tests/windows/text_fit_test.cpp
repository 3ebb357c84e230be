// Every text the windows show fits its control: the captions of labels, buttons, check boxes,
// frames and tabs, and every status text a status line takes, each measured in the font it is
// drawn in; each window draws its captions in one font size; a message box is wide enough for
// its caption. The suite runs once at the scale of the screen and once at double scale.

#include "platform/list_box.h"
#include "platform/message_box.h"
#include "window_test_support.h"
#include "windows/controls.h"
#include "windows/find_dialog.h"
#include "windows/history_combo.h"
#include "windows/main_window.h"
#include "windows/solve_text_search.h"
#include "windows/solve_viewer.h"
#include "windows/startup.h"
#include "windows/tab_strip.h"
#include "windows/title_screen.h"
#include "windows/title_search.h"
#include "windows/version_info.h"
#include "windows/window_commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <set>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using namespace orvane::windows;
namespace recorder = orvane::platform::message_box_recorder;

namespace
{

// The texts the status lines take, each at its longest.
const QStringList kViewerStatusTexts = {
    QStringLiteral("Printing solve... Please wait..."),
    QStringLiteral("Successfully spooled solve..."),
    QStringLiteral("Couldn't print solve..."),
};
const QStringList kSearchStatusTexts = {
    QStringLiteral("Searching database... Please wait..."),
    QStringLiteral("No titles found matching that description..."),
    // Two catalogues of a million titles each, every one a match.
    QStringLiteral("Located 2000000 total matches!"),
};
const QStringList kSolveSearchStatusTexts = {
    QStringLiteral("Searching solves... Please wait..."),
    // Two catalogues of a million titles each, every solve holding the text or not read whole.
    QStringLiteral("No solves found containing that text... (2000000 not read whole)"),
    QStringLiteral("Located 2000000 matches in 2000000 solves! (2000000 not read whole)"),
};

bool IsOwnControl(const QWidget* control)
{
    return !control->objectName().isEmpty() && !control->objectName().startsWith("qt_");
}

// Why each captioned control of `window` fails to show its whole caption; empty when all fit.
// A caption fits when the font's advance over it (and the style's padding, for buttons, check
// boxes and frames) lies within the control, and the font's line height within its height.
QStringList Misfits(QWidget* window)
{
    QStringList misfits;
    const auto report = [&](const QWidget* control, const QString& text, QSize needed, QSize room) {
        if (needed.width() > room.width() || needed.height() > room.height()) {
            misfits.append(QStringLiteral("%1.%2 \"%3\": needs %4x%5, has %6x%7")
                               .arg(window->objectName(), control->objectName(), text)
                               .arg(needed.width())
                               .arg(needed.height())
                               .arg(room.width())
                               .arg(room.height()));
        }
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!IsOwnControl(label) || label->text().isEmpty()) {
            continue;
        }
        const QFontMetrics metrics(label->font());
        const int margins = 2 * label->margin() + qMax(label->indent(), 0);
        report(label, label->text(),
               {metrics.horizontalAdvance(label->text()) + margins, metrics.height()},
               label->contentsRect().size());
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!IsOwnControl(button) || button->text().isEmpty()) {
            continue;
        }
        const QFontMetrics metrics(button->font());
        report(button, button->text(), {button->sizeHint().width(), metrics.height()},
               button->size());
    }
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        if (!IsOwnControl(frame) || frame->title().isEmpty()) {
            continue;
        }
        report(frame, frame->title(), {frame->minimumSizeHint().width(), 0}, frame->size());
    }
    for (TabStrip* tabs : window->findChildren<TabStrip*>()) {
        const QFontMetrics metrics(tabs->font());
        for (int tab = 0; tab < tabs->count(); ++tab) {
            const QRect place = tabs->tabRect(tab);
            report(
                tabs, tabs->tabText(tab),
                {metrics.horizontalAdvance(WithoutAccessKey(tabs->tabText(tab))), metrics.height()},
                place.size());
            report(tabs, tabs->tabText(tab), {place.right() + 1, 0}, tabs->size());
        }
    }
    return misfits;
}

// The point sizes the window draws its texts in, bold or not alike. The title screen's three
// title lines are artwork in large type of their own and are left out.
std::set<double> CaptionSizes(QWidget* window)
{
    std::set<double> sizes;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const bool captioned = qobject_cast<QLabel*>(control) != nullptr ||
                               qobject_cast<QAbstractButton*>(control) != nullptr;
        if (!IsOwnControl(control) || !captioned ||
            control->font().family() != window->font().family()) {
            continue;
        }
        sizes.insert(control->font().pointSizeF());
    }
    return sizes;
}

// Every window of the program, shown as the user first meets it.
QList<QWidget*> OpenEveryWindow()
{
    OpenTitle(QStringLiteral("Alpha"), CollectionId::AtoK);
    ShowFindDialog();
    OpenTitleSearch();
    OpenSolveTextSearch();
    ShowVersionInfo();
    return {&Form1::Instance(), &Form3::Instance(), &Form8::Instance(),
            &Form2::Instance(), &Form6::Instance(), &Form5::Instance()};
}

} // namespace

class TextFitTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsFitTheirControls();
    void statusTextsFitTheirLines();
    void eachWindowDrawsItsCaptionsInOneSize();
    void messageBoxIsWideEnoughForItsCaption_data();
    void messageBoxIsWideEnoughForItsCaption();
};

// The double-scale run must run at double scale.
void TextFitTest::initTestCase()
{
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    QWidget probe;
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QCOMPARE(probe.devicePixelRatio(), scale);
    qInfo("Scale %g, font %s", scale, qPrintable(QApplication::font().toString()));
}

void TextFitTest::captionsFitTheirControls()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    QVERIFY(StartUp());
    QStringList misfits = Misfits(&Form4::Instance());
    QVERIFY(orvane::testing::EnterProgram());
    for (QWidget* window : OpenEveryWindow()) {
        misfits += Misfits(window);
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
}

void TextFitTest::statusTextsFitTheirLines()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    QVERIFY(orvane::testing::EnterProgram());
    OpenEveryWindow();
    QStringList misfits;
    const std::pair<QLabel*, QStringList> lines[] = {
        {Form3::Instance().Label1, kViewerStatusTexts},
        {Form2::Instance().Label1, kSearchStatusTexts},
        {Form6::Instance().Label1, kSolveSearchStatusTexts},
    };
    for (const auto& [line, texts] : lines) {
        for (const QString& text : texts) {
            line->setText(text);
            misfits += Misfits(line->window());
        }
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));

    // A search that finds nothing says so in full.
    Form2& search = Form2::Instance();
    orvane::testing::TypeText(search.Combo1, QStringLiteral("nothing like it"));
    QTest::keyClick(search.Combo1, Qt::Key_Return);
    QCOMPARE(search.Label1->text(), kSearchStatusTexts[1]);
    QVERIFY2(Misfits(&search).isEmpty(), qPrintable(Misfits(&search).join(u'\n')));
}

// One size for the captions of a window: none drawn smaller than its neighbours to squeeze in.
void TextFitTest::eachWindowDrawsItsCaptionsInOneSize()
{
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    QVERIFY(StartUp());
    QList<std::pair<QString, std::set<double>>> sizes{
        {QStringLiteral("Form4"), CaptionSizes(&Form4::Instance())}};
    QVERIFY(orvane::testing::EnterProgram());
    for (QWidget* window : OpenEveryWindow()) {
        sizes.append({window->objectName(), CaptionSizes(window)});
    }
    for (const auto& [window, points] : sizes) {
        qInfo("%s: %s points", qPrintable(window),
              points.empty() ? "no" : qPrintable(QString::number(*points.begin())));
        QVERIFY2(
            points.size() == 1,
            qPrintable(
                QStringLiteral("%1 draws captions in %2 sizes").arg(window).arg(points.size())));
    }
}

void TextFitTest::messageBoxIsWideEnoughForItsCaption_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Text not found!")
        << QStringLiteral("Text not found!") << orvane::platform::kButtonsOk << QString();
    QTest::newRow("Quit") << QStringLiteral("Do you wish to exit Orvane '97?")
                          << orvane::platform::kButtonsYesNo << QStringLiteral("Quit");
    QTest::newRow("short text") << QStringLiteral("OK") << orvane::platform::kButtonsOk
                                << QStringLiteral("Orvane '97");
}

// The caption of a message box is drawn in the title bar's bold type beside the frame's buttons
// (a close box at least, and on many desktops an icon and two more buttons, each about as wide as
// the bar is high): the box is at least that wide, so that its caption is not cut short.
void TextFitTest::messageBoxIsWideEnoughForItsCaption()
{
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(QString, caption);
    recorder::Stop();
    QString seenCaption;
    int seenWidth = 0;
    bool answered = false;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            QTimer::singleShot(10, answer);
            return;
        }
        seenCaption = box->windowTitle();
        seenWidth = box->width();
        box->buttons().constFirst()->click();
        answered = true;
    };
    QTimer::singleShot(0, answer);
    orvane::platform::MsgBox(text, buttons, caption);
    QVERIFY(answered);

    QCOMPARE(seenCaption, caption.isEmpty() ? QStringLiteral("Orvane '97") : caption);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int barHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(seenCaption) + 4 * barHeight;
    QVERIFY2(seenWidth >= needed,
             qPrintable(QStringLiteral("%1 wide, needs %2").arg(seenWidth).arg(needed)));
}

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
