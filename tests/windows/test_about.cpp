/*
 * Tests the About window. One part checks how VersionLine formats a major, minor and revision
 * number. The other opens the window modally over an owner and checks its title, modality, fixed
 * size, labels, fonts and picture. It then closes the window and checks that closing deletes it.
 */
#include "backup/ui/frm_About.h"

#include <QLabel>
#include <QtTest>

class AboutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionLine_data();
    void versionLine();
    void windowShowsNamePictureAndOwnVersion();
};

void AboutTest::versionLine_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("line");
    // Each number is printed in plain decimal with no padding, and a revision of 0 still appears.
    QTest::newRow("revision 0 still shown") << 2 << 2 << 0 << "版本：2.2.0";
    QTest::newRow("two-digit minor without padding") << 2 << 10 << 0 << "版本：2.10.0";
    QTest::newRow("two-digit major and revision") << 10 << 0 << 15 << "版本：10.0.15";
}

void AboutTest::versionLine() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, line);
    QCOMPARE(frm_About::VersionLine(major, minor, revision), line);
}

void AboutTest::windowShowsNamePictureAndOwnVersion() {
    QWidget owner;
    owner.setObjectName("frm_Main");
    frm_About* about = frm_About::ShowModal(&owner);
    // The QPointer becomes null once the window is deleted, which the end of the test uses to
    // prove that closing frees it.
    QPointer<frm_About> guard(about);
    QCOMPARE(about->objectName(), QString("frm_About"));
    QCOMPARE(about->windowTitle(), QString("关于软件"));
    QVERIFY(about->isModal());
    QCOMPARE(about->windowModality(), Qt::ApplicationModal);
    QVERIFY(!(about->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(about->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(about->minimumSize(), about->maximumSize());

    auto* name = about->findChild<QLabel*>("Lbl_0");
    auto* version = about->findChild<QLabel*>("Lbl_1");
    auto* picture = about->findChild<QLabel*>("Image1");
    QVERIFY(name && version && picture);
    QCOMPARE(name->text(), QString("Quorvel"));
    QVERIFY(name->font().bold());
    QCOMPARE(name->font().pointSizeF(), 14.25);
    QVERIFY(version->font().bold());
    // The version label must match the QV_VERSION build value, not one of the rows above.
    QCOMPARE(version->text(), QString("版本：") + QV_VERSION);
    QVERIFY(!picture->pixmap().isNull());
    QVERIFY(picture->x() == 0 && picture->y() == 0);
    // The picture sits at the window's top-left corner and is taller than it is wide.
    QVERIFY(picture->width() < picture->height());

    about->close();
    // The deletion that follows close is posted, so pending DeferredDelete events must run before
    // the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

QTEST_MAIN(AboutTest)
#include "test_about.moc"
