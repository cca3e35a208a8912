// The progress window as the run finds it, and the bar helper.
#include "upgrade/UpgradeV21ToV22.h"
#include "upgrade/frm_ProgressBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

using qv::korrinth::frm_ProgressBar;

// Qt Test class: each private slot runs as one test case, and progress runs once for each row that
// progress_data adds.
class TestProgressWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void designState() {
        frm_ProgressBar window;
        QCOMPARE(window.objectName(), QStringLiteral("frm_ProgressBar"));
        // The background colour is read from the window palette; autoFillBackground is what makes
        // that colour actually get painted.
        QCOMPARE(window.palette().color(QPalette::Window), QColor(25, 165, 250));
        QVERIFY(window.autoFillBackground());
        QCOMPARE(window.label()->objectName(), QStringLiteral("Lbl"));
        QCOMPARE(window.label()->text(),
                 QStringLiteral("正在将V3.2以前版本数据库升级至当前版本，请稍候。。。。。。"));
        QCOMPARE(window.progressBar()->objectName(), QStringLiteral("ProgressBar1"));
        QCOMPARE(window.progressBar()->minimum(), 0);
        QCOMPARE(window.progressBar()->maximum(), 100);
        // A newly built window starts hidden, and it is a top-level window rather than a child of
        // another widget.
        QVERIFY(!window.isVisible());
        QVERIFY(window.isWindow());
    }

    void progress_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("shown");
        QTest::newRow("quarter") << 25 << 25;
        // This row expects the magnitude of the percent, so -25 shows as 25.
        QTest::newRow("negative taken as its size") << -25 << 25;
        QTest::newRow("full") << 100 << 100;
    }
    void progress() {
        QFETCH(int, percent);
        QFETCH(int, shown);
        QProgressBar bar;
        qv::korrinth::SetUpgradeProgress(&bar, percent);
        QCOMPARE(bar.value(), shown);
        // This check passes as long as the call returns; it compares no value.
        qv::korrinth::SetUpgradeProgress(nullptr, percent); // no bar: nothing to do
    }
};

QTEST_MAIN(TestProgressWindow)
#include "test_progresswindow.moc"
