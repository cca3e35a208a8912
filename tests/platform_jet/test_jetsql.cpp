#include "platform/jet/ConnectionText.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/KeyDerivation.h"

#include <QtTest>

using namespace qv::jet;

class JetSqlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translate_data();
    void translate();
    void connectionText_data();
    void connectionText();
    void badConnectionText_data();
    void badConnectionText();
    void pbkdf2KnownVectors();
};

void JetSqlTest::translate_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("engine");
    QTest::newRow("delete star") << "delete * from Table_Files where 序号=3"
                                 << "delete  from Table_Files where 序号=3";
    QTest::newRow("delete star any case and blanks") << "DELETE   *FROM t"
                                                     << "DELETE   FROM t";
    QTest::newRow("delete without star untouched") << "delete from t"
                                                   << "delete from t";
    QTest::newRow("autoincrement with seed and step")
        << "create table backup_rjbb([ID] autoincrement(1,1) ,[bb] varchar(50))"
        << "create table backup_rjbb([ID] INTEGER PRIMARY KEY AUTOINCREMENT ,[bb] varchar(50))";
    QTest::newRow("autoincrement alone")
        << "create table t(id AutoIncrement, x text)"
        << "create table t(id INTEGER PRIMARY KEY AUTOINCREMENT, x text)";
    QTest::newRow("yes/no literals") << "update t set a=True, b=false, c=Yes, d=NO"
                                     << "update t set a=1, b=0, c=1, d=0";
    QTest::newRow("literals inside strings untouched")
        << "insert into t values('delete * from True No', 'it''s yes')"
        << "insert into t values('delete * from True No', 'it''s yes')";
    QTest::newRow("bracketed names untouched") << "select [No], [True] from [delete * from]"
                                               << "select [No], [True] from [delete * from]";
    QTest::newRow("qualified names untouched") << "select t.No, t.yes from t"
                                               << "select t.No, t.yes from t";
    QTest::newRow("words containing keywords untouched")
        << "select Notes, TrueName, yesterday from t"
        << "select Notes, TrueName, yesterday from t";
    QTest::newRow("double-quoted literal") << "select * from t where a=\"it's \"\"x\"\"\""
                                           << "select * from t where a='it''s \"x\"'";
    QTest::newRow("CJK names") << "select max(备份时间) as 备份时间 from Table_Files"
                               << "select max(备份时间) as 备份时间 from Table_Files";
    QTest::newRow("unterminated literal left to the engine") << "select 'abc"
                                                             << "select 'abc";
}

void JetSqlTest::translate() {
    QFETCH(QString, jet);
    QFETCH(QString, engine);
    QCOMPARE(translateJetSql(jet), engine);
}

void JetSqlTest::connectionText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::newRow("program's own form")
        << ConnectionText::build("/opt/q/QvBackupDatabase.mdb", "3846")
        << "/opt/q/QvBackupDatabase.mdb"
        << "3846";
    QTest::newRow("keys in any case and order, blanks in the password kept")
        << "jet oledb:Database PASSWORD= a b ;data source=/x/y.mdb;Provider=Microsoft.Jet.OLEDB.4.0"
        << "/x/y.mdb"
        << " a b ";
    QTest::newRow("no password") << "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=/a.mdb"
                                 << "/a.mdb"
                                 << "";
}

void JetSqlTest::connectionText() {
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, password);
    const ConnectionText parts = ConnectionText::parse(text);
    QCOMPARE(parts.dataSource, path);
    QCOMPARE(parts.password, password);
}

void JetSqlTest::badConnectionText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("no data source")
        << "Provider=MicroSoft.Jet.OLEDB.4.0;Jet OLEDB:database Password=1";
    QTest::newRow("other provider") << "Provider=SQLOLEDB;Data Source=/a.mdb";
}

void JetSqlTest::badConnectionText() {
    QFETCH(QString, text);
    try {
        ConnectionText::parse(text);
        QFAIL("accepted");
    } catch (const JetError& e) {
        QCOMPARE(e.kind(), JetError::BadConnectionText);
        QVERIFY(!e.description().isEmpty());
    }
}

void JetSqlTest::pbkdf2KnownVectors() {
    // RFC 6070.
    QCOMPARE(pbkdf2HmacSha1("password", "salt", 1, 20).toHex(),
             QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6"));
    QCOMPARE(pbkdf2HmacSha1("password", "salt", 4096, 20).toHex(),
             QByteArray("4b007901b765489abead49d926f721d065a429c1"));
    QCOMPARE(
        pbkdf2HmacSha1("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25)
            .toHex(),
        QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"));
}

QTEST_GUILESS_MAIN(JetSqlTest)
#include "test_jetsql.moc"
