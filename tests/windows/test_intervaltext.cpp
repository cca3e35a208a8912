/*
 * Tests two helpers that turn the text typed for a job's interval into a number. ReadLeadingNumber
 * reads a leading decimal, hexadecimal or octal number. RoundHalfEvenToInt32 rounds the result to
 * a 32-bit integer, or reports that it does not fit. The job editor tests rely on the same rules
 * when they check which intervals are refused.
 */
#include "backup/ui/IntervalText.h"

#include <QtTest>

using namespace qv;

class IntervalTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reading_data();
    void reading();
    void rounding_data();
    void rounding();
};

// Blanks, tabs and line feeds are skipped anywhere, so "1 5" reads as 15. A second point or an "e"
// with no digits ends the number. "&H" starts a hexadecimal number and "&O" an octal one, so
// "&O78" stops at the 8 and gives 7. A lone "&" or sign gives 0.
void IntervalTextTest::reading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("whole number") << "30" << 30.0;
    QTest::newRow("stops at the first letter") << "12ab" << 12.0;
    QTest::newRow("decimal") << "1.5" << 1.5;
    QTest::newRow("blank inside the digits is skipped") << "1 5" << 15.0;
    QTest::newRow("tabs and line feeds skipped too") << "\t1\n2" << 12.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters only") << "abc" << 0.0;
    QTest::newRow("negative") << "-5" << -5.0;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("exponent") << "9e99" << 9e99;
    QTest::newRow("exponent with sign") << "5e-1" << 0.5;
    QTest::newRow("exponent without digits ends the number") << "3e" << 3.0;
    QTest::newRow("second point ends the number") << "1.2.3" << 1.2;
    QTest::newRow("hexadecimal") << "&H10" << 16.0;
    QTest::newRow("hexadecimal lower case") << "&hff" << 255.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("octal stops at 8") << "&O78" << 7.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
}

void IntervalTextTest::reading() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ReadLeadingNumber(text), value);
}

void IntervalTextTest::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("rounded");
    QTest::newRow("half to even: 0.5 gives 0") << 0.5 << true << 0;
    QTest::newRow("half to even: 1.5 gives 2") << 1.5 << true << 2;
    QTest::newRow("half to even: 2.5 gives 2") << 2.5 << true << 2;
    QTest::newRow("0.6 gives 1") << 0.6 << true << 1;
    QTest::newRow("negative half") << -0.5 << true << 0;
    QTest::newRow("largest 32-bit number") << 2147483647.0 << true << 2147483647;
    QTest::newRow("rounds past the largest") << 2147483647.5 << false << 0;
    QTest::newRow("far too large") << 9e99 << false << 0;
    QTest::newRow("far too small") << -9e99 << false << 0;
    QTest::newRow("infinite") << qInf() << false << 0;
}

void IntervalTextTest::rounding() {
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, rounded);
    // The result is an optional, and the rounded value is compared only when it fits.
    const auto result = RoundHalfEvenToInt32(value);
    QCOMPARE(result.has_value(), fits);
    if (fits)
        QCOMPARE(*result, rounded);
}

QTEST_MAIN(IntervalTextTest)
#include "test_intervaltext.moc"
