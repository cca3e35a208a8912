// Which stamped copies a job keeps, over folders of mixed names.
#include "TempFolder.h"

#include "backup/jobs/KeptCopies.h"

#include <QDir>
#include <QFile>
#include <QTest>

using qv::KeptCopies;

class TestKeptCopies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // stampOf accepts a name made of the target's base name, then a stamp of year-month-day
    // hour_minute_second (month, day and hour without leading zeros), then the target's extension.
    // Any other name gives no value. For example, target data.mdb and file data2009-3-15
    // 14_07_09.mdb give 2009-03-15 14:07:09.
    void stampOf_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("moment"); // "" : not a stamped copy of the target

        QTest::newRow("stamp before the extension") << "data.mdb"
                                                    << "data2009-3-15 14_07_09.mdb"
                                                    << "2009-03-15 14:07:09";
        QTest::newRow("two-digit month, day and hour") << "data.mdb"
                                                       << "data2026-12-31 23_59_59.mdb"
                                                       << "2026-12-31 23:59:59";
        // With no extension, the stamp goes at the end of the name.
        QTest::newRow("name without extension: stamp at the end") << "notes"
                                                                  << "notes2009-3-15 4_07_09"
                                                                  << "2009-03-15 04:07:09";
        // A name whose only dot is its first character has no extension.
        QTest::newRow("leading dot is no extension") << ".bashrc"
                                                     << ".bashrc2009-3-15 14_07_09"
                                                     << "2009-03-15 14:07:09";
        // Only the part after the last dot is the extension, so the stamp goes before .gz.
        QTest::newRow("only the last dot counts") << "a.tar.gz"
                                                  << "a.tar2009-3-15 14_07_09.gz"
                                                  << "2009-03-15 14:07:09";
        QTest::newRow("the target itself") << "data.mdb"
                                           << "data.mdb"
                                           << "";
        QTest::newRow("other name") << "data.mdb"
                                    << "date2009-3-15 14_07_09.mdb"
                                    << "";
        QTest::newRow("other extension") << "data.mdb"
                                         << "data2009-3-15 14_07_09.bak"
                                         << "";
        QTest::newRow("extension added") << "data.mdb"
                                         << "data2009-3-15 14_07_09.mdb.bak"
                                         << "";
        // The stamp must be a real date and time, so 30 February, month 13 and hour 24 are all
        // refused.
        QTest::newRow("no such day") << "data.mdb"
                                     << "data2009-2-30 14_07_09.mdb"
                                     << "";
        QTest::newRow("month 13") << "data.mdb"
                                  << "data2009-13-1 14_07_09.mdb"
                                  << "";
        QTest::newRow("hour 24") << "data.mdb"
                                 << "data2009-3-15 24_07_09.mdb"
                                 << "";
        // A zero-padded month does not match the stamp's form.
        QTest::newRow("zero-padded month is not what the stamp writes")
            << "data.mdb"
            << "data2009-03-15 14_07_09.mdb"
            << "";
        QTest::newRow("colons kept") << "data.mdb"
                                     << "data2009-3-15 14:07:09.mdb"
                                     << "";
        QTest::newRow("text after the stamp") << "data.mdb"
                                              << "data2009-3-15 14_07_09x.mdb"
                                              << "";
        // The stamp must follow the base name directly, so a longer name that merely starts with
        // it does not count.
        QTest::newRow("another job's name sharing the start") << "data.mdb"
                                                              << "data-old2009-3-15 14_07_09.mdb"
                                                              << "";
    }
    // The found moment is formatted with a fixed pattern so the rows can give it as text.
    void stampOf() {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFETCH(QString, moment);
        const auto found = KeptCopies::stampOf(file, target);
        QCOMPARE(found.has_value(), !moment.isEmpty());
        if (found)
            QCOMPARE(found->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), moment);
    }

    // Oldest by the stamp's moment: by name, "2009-10-1" sorts before "2009-9-30".
    void excess_data() {
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("deleted");

        const QString oct = QStringLiteral("r2009-10-1 8_00_00.xls");
        const QString sep = QStringLiteral("r2009-9-30 23_00_00.xls");
        const QString aug = QStringLiteral("r2009-8-5 9_00_00.xls");
        // Keeping 0 deletes nothing.
        QTest::newRow("keep all") << 0 << oct << QStringList();
        QTest::newRow("keep one: the newest by stamp") << 1 << oct << QStringList{sep, aug};
        QTest::newRow("keep two") << 2 << oct << QStringList{aug};
        QTest::newRow("keep more than there are") << 9 << oct << QStringList();
        // The clock was set back: the copy just written carries the oldest stamp, and stays.
        QTest::newRow("copy just written is kept whatever its stamp")
            << 1 << aug << QStringList{oct, sep};
    }
    // excess returns the names to delete from a folder listing. The copy just written is always
    // kept and counts toward keep; the other stamped copies are kept newest first by moment until
    // keep is reached. Near-miss names are never returned. The order of the result is not checked,
    // so both lists are sorted first.
    void excess() {
        QFETCH(int, keep);
        QFETCH(QString, written);
        QFETCH(QStringList, deleted);
        const QStringList folder = {
            QStringLiteral("r2009-9-30 23_00_00.xls"), QStringLiteral("r2009-10-1 8_00_00.xls"),
            QStringLiteral("r2009-8-5 9_00_00.xls"),
            // Almost stamped copies: never touched.
            QStringLiteral("r.xls"), QStringLiteral("r2009-2-30 8_00_00.xls"),
            QStringLiteral("r2009-8-1 8_00_00.doc"), QStringLiteral("q2009-8-1 8_00_00.xls"),
            QStringLiteral("r2009-08-01 8_00_00.xls")};
        QStringList got = KeptCopies::excess(folder, QStringLiteral("r.xls"), keep, written);
        got.sort();
        deleted.sort();
        QCOMPARE(got, deleted);
    }

    // On a real folder: only the job's own oldest copies go; look-alikes, folders and links stay.
    void applyToFolder() {
        qv::test::TempFolder temp;
        // The folder name has a blank and Chinese characters, so paths are used exactly as given.
        const QString dir = temp.path() + QStringLiteral("/备份 目录/");
        // By name 2026-1-10 sorts before 2026-1-2, but by moment 1-2 is the oldest. Keeping 2 with
        // 11-2 just written therefore removes only 1-2.
        const QStringList stamped = {QStringLiteral("报表2026-1-2 3_04_05.xls"),
                                     QStringLiteral("报表2026-1-10 3_04_05.xls"),
                                     QStringLiteral("报表2026-11-2 3_04_05.xls")};
        // Each differs from a stamped copy only in extension, date validity, base name or an added
        // suffix.
        const QStringList others = {
            QStringLiteral("报表.xls"), QStringLiteral("报表2026-1-1 3_04_05.doc"),
            QStringLiteral("报表2026-2-31 3_04_05.xls"), QStringLiteral("表2026-1-1 3_04_05.xls"),
            QStringLiteral("报表2026-1-1 3_04_05.xls.part")};
        for (const QString& name : stamped + others)
            temp.write(QStringLiteral("备份 目录/") + name, "x");
        // A folder and a symbolic link carry valid stamps older than any file, yet they must be
        // left alone.
        QVERIFY(QDir(dir).mkdir(QStringLiteral("报表2025-1-1 1_00_00.xls")));
        QVERIFY(QFile::link(dir + stamped[2], dir + QStringLiteral("报表2025-1-2 1_00_00.xls")));

        QStringList failed;
        // apply takes the target path, the keep count and the path just written. It returns the
        // full paths it removed and fills failed with paths it could not remove.
        const QStringList removed =
            KeptCopies::apply(dir + QStringLiteral("报表.xls"), 2, dir + stamped[2], &failed);
        QCOMPARE(removed, QStringList{dir + stamped[0]});
        QVERIFY(failed.isEmpty());
        QVERIFY(!QFile::exists(dir + stamped[0]));
        // Everything else, including the copy just written, must still exist.
        for (const QString& name : QStringList{stamped[1], stamped[2]} + others)
            QVERIFY2(QFile::exists(dir + name), qPrintable(name));
        QVERIFY(QFileInfo(dir + QStringLiteral("报表2025-1-1 1_00_00.xls")).isDir());
        QVERIFY(QFileInfo(dir + QStringLiteral("报表2025-1-2 1_00_00.xls")).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestKeptCopies)
#include "test_keptcopies.moc"
