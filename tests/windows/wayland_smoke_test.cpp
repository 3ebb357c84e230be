// The program on a Wayland compositor with the toolkit's wayland platform: the title screen,
// Enter, a solve opened from the main window's list, and the exit. The windows are driven in the
// test's own process, since a Wayland session lets no other client press keys in them.

#include "platform/list_box.h"
#include "platform/message_box.h"
#include "platform/text_box.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/solve_viewer.h"

#include <QGuiApplication>
#include <QTest>

using orvane::database::CollectionId;
using orvane::testing::BlankFilled;
using orvane::testing::WindowTestScope;
using orvane::windows::Form1;
using orvane::windows::Form3;
namespace recorder = orvane::platform::message_box_recorder;

class WaylandSmokeTest final : public QObject
{
    Q_OBJECT

private slots:
    void enterOpenATitleAndQuit();
};

void WaylandSmokeTest::enterOpenATitleAndQuit()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    WindowTestScope scope;
    scope.Database().AddSolve(CollectionId::AtoK, "Alpha", BlankFilled("Solve of Alpha"));
    scope.Database().AddSolve(CollectionId::AtoK, "Bravo", BlankFilled("Solve of Bravo"));
    scope.Database().AddSolve(CollectionId::LtoZ, "Lima", BlankFilled("Solve of Lima"));

    QVERIFY(orvane::testing::EnterProgram());
    Form1& main = Form1::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(main.List1->ListCount(), 2);

    const QRect entry = main.List1->RowRect(1);
    QTest::mouseDClick(main.List1->viewport(), Qt::LeftButton, {}, entry.center());
    QVERIFY(Form3::Exists());
    Form3& viewer = Form3::Instance();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Bravo"));
    QCOMPARE(viewer.Text1->Text(), QStringLiteral("Solve of Bravo"));

    recorder::QueueAnswer(orvane::platform::kAnswerYes);
    main.exitds->trigger();
    QCOMPARE(recorder::Shown().size(), 1);
    QCOMPARE(recorder::Shown()[0].text, QStringLiteral("Do you wish to exit Orvane '97?"));
    QCOMPARE(scope.EndedWith(), QList<int>{0});
}

QTEST_MAIN(WaylandSmokeTest)
#include "wayland_smoke_test.moc"
