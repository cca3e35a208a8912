/*
 * Checks the version text helpers used by the upgrade code against fixed input and output pairs.
 * NormaliseVersion reduces a stored version to a short upper-case form, and UpperCaseLatin changes
 * only Latin letters. LeadingNumber reads the number at the start of a text and ignores what
 * follows. StrictNumber accepts a text only when all of it is a number. Each data function feeds
 * rows to the test slot of the same name through QFETCH.
 */
#include "upgrade/VersionText.h"

#include <QTest>

using namespace qv::korrinth;

class TestVersionText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows show the rules: every v or V is removed, Latin letters become upper case, and the
    // result is cut to three characters. So "2.15" becomes "2.1" and "2.20" becomes "2.2", and the
    // cut, not a numeric rule, drops the zero. "版本2" is already three characters and comes back
    // unchanged.
    void normalise_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "2.1"
                               << "2.1";
        QTest::newRow("lower v prefix") << "v2.1"
                                        << "2.1";
        QTest::newRow("upper V prefix") << "V2.1"
                                        << "2.1";
        QTest::newRow("every V removed") << "V2.V2"
                                         << "2.2";
        QTest::newRow("longer cut to three") << "2.15"
                                             << "2.1";
        QTest::newRow("trailing zero cut") << "2.20"
                                           << "2.2";
        QTest::newRow("letters made upper case") << "2.a"
                                                 << "2.A";
        QTest::newRow("non-Latin letters kept") << "版本2"
                                                << "版本2";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalise() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(NormaliseVersion(stored), expected);
    }

    void upperCaseLatin() {
        // Only a to z change case; "ä" and the CJK characters come back unchanged.
        QCOMPARE(UpperCaseLatin(QStringLiteral("v2.1ä密码z")), QStringLiteral("V2.1ä密码Z"));
    }

    // LeadingNumber skips leading blanks and stops at the first character that cannot continue the
    // number. A lone "." or a text with no digits gives 0. An exponent counts only when digits
    // follow the "e", so "1e1x" gives 10 but "3e" gives 3.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "2.2" << 2.2;
        QTest::newRow("trailing zero same value") << "2.20" << 2.2;
        QTest::newRow("leading blanks skipped") << "  2.3" << 2.3;
        QTest::newRow("number then text") << "2.1abc" << 2.1;
        QTest::newRow("integer with dot") << "10." << 10.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone dot") << "." << 0.0;
        QTest::newRow("exponent") << "1e1x" << 10.0;
        QTest::newRow("e without digits ignored") << "3e" << 3.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(LeadingNumber(text), expected);
    }

    // StrictNumber returns an optional that is empty unless the whole text, apart from surrounding
    // blanks, is a number. The value is compared only when one is present.
    void strictNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("version") << "2.2" << true << 2.2;
        QTest::newRow("blanks around") << " 2.20 " << true << 2.2;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("letters") << "2.2a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }
    void strictNumber() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const auto n = StrictNumber(text);
        QCOMPARE(n.has_value(), isNumber);
        if (n)
            QCOMPARE(*n, value);
    }
};

QTEST_GUILESS_MAIN(TestVersionText)
#include "test_versiontext.moc"
