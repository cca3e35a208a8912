/*
 * Data-driven Qt tests of the Jet compatibility layer. translateJetSql is checked against pairs of
 * Jet-dialect SQL and the SQL the engine should receive. ConnectionText is checked three ways:
 * that parse extracts the right fields, that build followed by parse gives the path back, and that
 * parse rejects bad texts with a JetError of kind BadConnectionText. pbkdf2HmacSha1 is checked
 * against fixed hex digests. Each *_data slot declares columns and rows, and QtTest feeds them one
 * row at a time into the slot of the same name without the suffix, which reads them with QFETCH;
 * no state is shared between tests.
 */
#include "platform/jet/ConnectionText.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetSql.h"
#include "platform/jet/KeyDerivation.h"

#include <QtTest>

using namespace qv::jet;

// QtTest runs each private slot as a test function in declaration order, and a slot named X_data
// supplies the rows for slot X.
class JetSqlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translate_data();
    void translate();
    void connectionText_data();
    void connectionText();
    void connectionTextRoundTrip_data();
    void connectionTextRoundTrip();
    void badConnectionText_data();
    void badConnectionText();
    void pbkdf2KnownVectors();
};

// Rows cover the rewrites translateJetSql must make and the places it must leave alone. The
// rewrites are dropping the star after DELETE, turning autoincrement (with or without a seed and
// step) into INTEGER PRIMARY KEY AUTOINCREMENT, and mapping True/Yes to 1 and False/No to 0. The
// places left alone are quoted literals, bracketed and dot-qualified names, longer words that
// contain a keyword, and an unterminated literal.
void JetSqlTest::translate_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("engine");
    // Only the star goes, so the blanks on both sides of it stay, giving two blanks in the
    // expected text.
    QTest::newRow("delete star") << "delete * from Table_Files where 序号=3"
                                 << "delete  from Table_Files where 序号=3";
    // DELETE may be upper case and the star may touch FROM with no blank between; the blanks
    // before the star are kept.
    QTest::newRow("delete star any case and blanks") << "DELETE   *FROM t"
                                                     << "DELETE   FROM t";
    QTest::newRow("delete without star untouched") << "delete from t"
                                                   << "delete from t";
    // The (1,1) seed and step are dropped together with the keyword.
    QTest::newRow("autoincrement with seed and step")
        << "create table backup_rjbb([ID] autoincrement(1,1) ,[bb] varchar(50))"
        << "create table backup_rjbb([ID] INTEGER PRIMARY KEY AUTOINCREMENT ,[bb] varchar(50))";
    QTest::newRow("autoincrement alone")
        << "create table t(id AutoIncrement, x text)"
        << "create table t(id INTEGER PRIMARY KEY AUTOINCREMENT, x text)";
    // Keywords match in any case: True, false, Yes and NO all become digits.
    QTest::newRow("yes/no literals") << "update t set a=True, b=false, c=Yes, d=NO"
                                     << "update t set a=1, b=0, c=1, d=0";
    // Nothing inside a single-quoted literal is rewritten, including a literal that holds a
    // doubled quote.
    QTest::newRow("literals inside strings untouched")
        << "insert into t values('delete * from True No', 'it''s yes')"
        << "insert into t values('delete * from True No', 'it''s yes')";
    QTest::newRow("bracketed names untouched") << "select [No], [True] from [delete * from]"
                                               << "select [No], [True] from [delete * from]";
    // A keyword after a dot is a column name and stays as written.
    QTest::newRow("qualified names untouched") << "select t.No, t.yes from t"
                                               << "select t.No, t.yes from t";
    QTest::newRow("words containing keywords untouched")
        << "select Notes, TrueName, yesterday from t"
        << "select Notes, TrueName, yesterday from t";
    // A double-quoted literal comes out single-quoted: its single quote is doubled and its doubled
    // double quotes become single ones, so "it's ""x""" turns into 'it''s "x"'.
    QTest::newRow("double-quoted literal") << "select * from t where a=\"it's \"\"x\"\"\""
                                           << "select * from t where a='it''s \"x\"'";
    QTest::newRow("CJK names") << "select max(备份时间) as 备份时间 from Table_Files"
                               << "select max(备份时间) as 备份时间 from Table_Files";
    // With no closing quote the text is returned unchanged, so the error is left for the engine to
    // report.
    QTest::newRow("unterminated literal left to the engine") << "select 'abc"
                                                             << "select 'abc";
}

// Compares the translation of each row's Jet text with that row's expected engine text.
void JetSqlTest::translate() {
    QFETCH(QString, jet);
    QFETCH(QString, engine);
    QCOMPARE(translateJetSql(jet), engine);
}

// Rows give a connection text and the data source and password parse should extract; the first
// row's text comes from build, so it also checks that parse reads what build writes.
void JetSqlTest::connectionText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::newRow("program's own form")
        << ConnectionText::build("/opt/q/QvBackupDatabase.mdb", "3846")
        << "/opt/q/QvBackupDatabase.mdb"
        << "3846";
    // Key names match in any case and any order, and the password value keeps its leading and
    // trailing blanks.
    QTest::newRow("keys in any case and order, blanks in the password kept")
        << "jet oledb:Database PASSWORD= a b ;data source=/x/y.mdb;Provider=Microsoft.Jet.OLEDB.4.0"
        << "/x/y.mdb"
        << " a b ";
    // A text with no password clause yields an empty password rather than an error.
    QTest::newRow("no password") << "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=/a.mdb"
                                 << "/a.mdb"
                                 << "";
    // A quoted data source may contain a semicolon, and blanks outside the quotes are dropped.
    QTest::newRow("quoted data source, blanks around the quotes")
        << "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source= \"/a;b/c.mdb\" ;Jet OLEDB:database "
           "Password=1"
        << "/a;b/c.mdb"
        << "1";
    // Inside a quoted value a doubled quote stands for one quote, and the quoted value may be the
    // last thing in the text.
    QTest::newRow("quoted data source last") << "Provider=MicroSoft.Jet.OLEDB.4.0;Data "
                                                "Source=\"/a \"\"q\"\";.mdb\""
                                             << "/a \"q\";.mdb"
                                             << "";
    // Quoting applies only when the value starts with a quote, so a quote in the middle is kept as
    // it is.
    QTest::newRow("a quote inside an unquoted data source is verbatim")
        << "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=/a\"b/c.mdb;Jet OLEDB:database "
           "Password=x"
        << "/a\"b/c.mdb"
        << "x";
    // Unquoting applies to the data source only; the password keeps its quotes.
    QTest::newRow("a password is never unquoted")
        << "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=/a.mdb;Jet OLEDB:database "
           "Password=\"pw\""
        << "/a.mdb"
        << "\"pw\"";
}

// Parses the row's text and checks both extracted fields.
void JetSqlTest::connectionText() {
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, password);
    const ConnectionText parts = ConnectionText::parse(text);
    QCOMPARE(parts.dataSource, path);
    QCOMPARE(parts.password, password);
}

// Rows pair a path with the exact text build should produce; where that text is empty, only the
// parse-back is checked.
void JetSqlTest::connectionTextRoundTrip_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("built"); // the whole text; empty: not checked
    // These are the fixed pieces build puts around a data source that needs no quoting, together
    // with the password the round trip uses.
    const QString prefix = QStringLiteral("Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=");
    const QString suffix = QStringLiteral(";Jet OLEDB:database Password=3846");
    QTest::newRow("plain path: the classic text")
        << "/opt/q/QvBackupDatabase.mdb" << prefix + "/opt/q/QvBackupDatabase.mdb" + suffix;
    QTest::newRow("blanks and CJK: the classic text")
        << "/home/u/定时 备份/QvBackupDatabase.mdb"
        << prefix + "/home/u/定时 备份/QvBackupDatabase.mdb" + suffix;
    QTest::newRow("apostrophe and equals sign: the classic text")
        << "/home/u/it's=1/QvBackupDatabase.mdb"
        << prefix + "/home/u/it's=1/QvBackupDatabase.mdb" + suffix;
    // A semicolon in the path forces quotes around it.
    QTest::newRow("semicolon: quoted")
        << "/home/u/备份;旧/QvBackupDatabase.mdb"
        << prefix + "\"/home/u/备份;旧/QvBackupDatabase.mdb\"" + suffix;
    // A double quote also forces quoting and is doubled inside the quotes, so say "hi" becomes
    // "say ""hi""".
    QTest::newRow("double quote: quoted, doubled")
        << "/home/u/say \"hi\"/QvBackupDatabase.mdb"
        << prefix + "\"/home/u/say \"\"hi\"\"/QvBackupDatabase.mdb\"" + suffix;
    // This path imitates clauses of its own and has blanks at both ends; it only has to parse back
    // to itself.
    QTest::newRow("semicolons, quotes, blanks, CJK and a password clause in the path")
        << " /a;;b/\";Jet OLEDB:database Password=x;\" 数据 /QvBackupDatabase.mdb "
        << "";
    // A lone quote becomes four characters: the opening quote, the doubled quote and the closing
    // quote.
    QTest::newRow("only a quote") << "\"" << prefix + "\"\"\"\"" + suffix;
    // A path already wrapped in quotes must survive being quoted again; only the parse-back is
    // checked.
    QTest::newRow("starts and ends with quotes") << "\"/a.mdb\""
                                                 << "";
}

// Whatever the program folder holds, the text names exactly that path; texts of paths without
// ";" or '"' are exactly the classic ones.
void JetSqlTest::connectionTextRoundTrip() {
    QFETCH(QString, path);
    QFETCH(QString, built);
    const QString text = ConnectionText::build(path, QStringLiteral("3846"));
    if (!built.isEmpty())
        QCOMPARE(text, built);
    // Whatever text build produced, parse must give back the same path and password.
    const ConnectionText parts = ConnectionText::parse(text);
    QCOMPARE(parts.dataSource, path);
    QCOMPARE(parts.password, QStringLiteral("3846"));
}

// Each of these texts must be refused by parse.
void JetSqlTest::badConnectionText_data() {
    QTest::addColumn<QString>("text");
    // The opening quote runs to the end of the text without ever being closed.
    QTest::newRow("quote never closed")
        << "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=\"/a;b.mdb;Jet OLEDB:database Password=1";
    // After a closing quote, nothing but blanks may come before the next semicolon.
    QTest::newRow("text after the closing quote")
        << "Provider=MicroSoft.Jet.OLEDB.4.0;Data Source=\"/a\"b.mdb;Jet OLEDB:database Password=1";
    QTest::newRow("empty") << "";
    QTest::newRow("no data source")
        << "Provider=MicroSoft.Jet.OLEDB.4.0;Jet OLEDB:database Password=1";
    // A provider other than Jet is refused even when a data source is present.
    QTest::newRow("other provider") << "Provider=SQLOLEDB;Data Source=/a.mdb";
}

// The row passes only if parse throws a JetError of kind BadConnectionText with a non-empty
// description. Returning normally fails the row, and an exception of any other type is not caught
// here.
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

// Each case passes password, salt, iteration count and output length. The last asks for 25 bytes,
// more than one 20-byte SHA-1 block, so a second block must be derived and cut short.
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

// QTEST_GUILESS_MAIN runs the tests under a core application with no GUI; the .moc include
// supplies the meta-object code for a QObject class declared in a .cpp file.
QTEST_GUILESS_MAIN(JetSqlTest)
#include "test_jetsql.moc"
