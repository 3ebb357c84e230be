// The version information window: its texts, the total of both catalogues (the sample database's
// 722, a total past 32,767), and when the total is counted again: after the close box, not after
// Cancel or Esc.

#include "platform/list_box.h"
#include "window_test_support.h"
#include "windows/main_window.h"
#include "windows/version_info.h"
#include "windows/window_commands.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using orvane::testing::WindowTestScope;
using orvane::windows::Form1;
using orvane::windows::Form5;

namespace
{

// Fills the main window's catalogues with made-up titles, without a database.
void FillCatalogues(int atoK, int ltoZ)
{
    Form1& main = Form1::Instance();
    for (int i = 0; i < atoK; ++i) {
        main.List1->AddItem(QStringLiteral("A title %1").arg(i));
    }
    for (int i = 0; i < ltoZ; ++i) {
        main.List2->AddItem(QStringLiteral("L title %1").arg(i));
    }
}

Form5& ShowVersion()
{
    orvane::windows::ShowVersionInfo();
    Form5& version = Form5::Instance();
    if (!QTest::qWaitForWindowActive(&version)) {
        qWarning("The version window did not become active");
    }
    return version;
}

} // namespace

class VersionInfoTest final : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void totalOfTheSampleDatabase();
    void totalPastSixteenBits_data();
    void totalPastSixteenBits();
    void totalCountedAgainOnlyAfterTheCloseBox_data();
    void totalCountedAgainOnlyAfterTheCloseBox();
};

void VersionInfoTest::texts()
{
    WindowTestScope scope;
    FillCatalogues(2, 1);
    Form5& version = ShowVersion();

    QCOMPARE(version.windowTitle(), QStringLiteral("Version Information"));
    QCOMPARE(version.Frame1->title(), QStringLiteral("Orvane '97"));
    const QList<std::pair<QLabel*, QString>> captions = {
        {version.Label2, "Version:"},
        {version.Label1, "v1.9 for Windows 95"},
        {version.Label3, "Date:"},
        {version.Label4, "January 24th, 1997"},
        {version.Label8, "Kestrow Web Page:"},
        {version.Label10, "Email:"},
        {version.Label6, "Total Solves:"},
        {version.Label7, "3"},
    };
    for (const auto& [label, caption] : captions) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->parentWidget(), version.Frame1);
    }
    for (QLabel* heading :
         {version.Label2, version.Label3, version.Label8, version.Label10, version.Label6}) {
        QVERIFY(heading->font().bold());
    }
    // The maker's addresses are made up, under a domain reserved for examples; the web page is
    // the home page the package and the metainfo name.
    QVERIFY(version.Label9->text().endsWith(QStringLiteral(".example/")));
    QCOMPARE(version.Label9->text(), QStringLiteral(ORVANE_HOMEPAGE));
    QVERIFY(version.Label11->text().endsWith(QStringLiteral("@kestrow.example")));
    // Each text is shown whole.
    for (QLabel* label : version.findChildren<QLabel*>()) {
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }

    QCOMPARE(version.Command1->text(), QStringLiteral("&Cancel"));
    QCOMPARE(QApplication::focusWidget(), version.Command1);
    // Cancel is the only control that takes the focus: Tab stays on it.
    QTest::keyClick(version.Command1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), version.Command1);
    // A tool window with a close box, without minimise or maximise buttons.
    QCOMPARE(version.windowType(), Qt::Tool);
    QVERIFY(version.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!version.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!version.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(version.minimumSize(), version.maximumSize());
}

void VersionInfoTest::totalOfTheSampleDatabase()
{
#ifdef ORVANE_SAMPLE_ROOT
    WindowTestScope scope;
    QVERIFY(QDir::setCurrent(QStringLiteral(ORVANE_SAMPLE_ROOT)));
    QVERIFY(orvane::testing::EnterProgram());
    // Through the main window's button, as a user opens it.
    QTest::mouseClick(Form1::Instance().Command2, Qt::LeftButton);
    QVERIFY(Form5::Exists());
    Form5& version = Form5::Instance();
    QVERIFY(QTest::qWaitForWindowActive(&version));

    QCOMPARE(version.Label7->text(), QStringLiteral("722"));
#else
    QSKIP("The build writes no sample database");
#endif
}

void VersionInfoTest::totalPastSixteenBits_data()
{
    QTest::addColumn<int>("atoK");
    QTest::addColumn<int>("ltoZ");
    QTest::addColumn<QString>("total");
    QTest::newRow("empty catalogues") << 0 << 0 << "0";
    QTest::newRow("largest 16-bit total") << 32767 << 0 << "32767";
    QTest::newRow("sum past 16 bits") << 20000 << 20000 << "40000";
}

void VersionInfoTest::totalPastSixteenBits()
{
    QFETCH(int, atoK);
    QFETCH(int, ltoZ);
    QFETCH(QString, total);
    WindowTestScope scope;
    FillCatalogues(atoK, ltoZ);

    Form5& version = ShowVersion();

    QCOMPARE(version.Label7->text(), total);
}

void VersionInfoTest::totalCountedAgainOnlyAfterTheCloseBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Esc") << "Esc" << false;
    QTest::newRow("Alt+C") << "Alt+C" << false;
    QTest::newRow("close box") << "close box" << true;
}

void VersionInfoTest::totalCountedAgainOnlyAfterTheCloseBox()
{
    QFETCH(QString, how);
    QFETCH(bool, destroyed);
    WindowTestScope scope;
    FillCatalogues(2, 1);
    QPointer<Form5> first = &ShowVersion();
    QCOMPARE(first->Label7->text(), QStringLiteral("3"));

    if (how == QStringLiteral("Cancel")) {
        QTest::mouseClick(first->Command1, Qt::LeftButton);
    } else if (how == QStringLiteral("Esc")) {
        QTest::keyClick(first->Command1, Qt::Key_Escape);
    } else if (how == QStringLiteral("Alt+C")) {
        // An access key presses its button with a short animation: wait for the click.
        QTest::keyClick(first.data(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!first->isVisible());
    } else {
        first->windowHandle()->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(first.isNull(), destroyed);
    if (!destroyed) {
        QVERIFY(!first->isVisible());
    }

    // The catalogue grows behind the window's back: only a new window counts it again.
    FillCatalogues(0, 2);
    Form5& second = ShowVersion();
    QVERIFY(second.isVisible());
    QCOMPARE(second.Label7->text(), destroyed ? QStringLiteral("5") : QStringLiteral("3"));
    QCOMPARE(&second == first.data(), !destroyed);
}

QTEST_MAIN(VersionInfoTest)
#include "version_info_test.moc"
