/*
 * Checks how VariantUtil reduces loosely typed values to a common form. Three slots are fed by
 * tables: one pins down which values count as empty, one which types count as numeric, and one
 * what a list of values yields when its members agree or differ. The last slot covers the state
 * before a value has been added, which must stay distinct from the invalid variant that means the
 * values differ. Each slot builds its own data, so they share no state and may run in any order.
 */
#include "support/TestMain.h"

#include "coreutil/PartialDateTime.h"
#include "coreutil/VariantUtil.h"

namespace VariantUtilTests {

namespace {

// Each call builds a separate object, so rows that use the same year twice show that dates are
// compared by value.
PartialDateTime year(int y)
{
    PartialDateTime value;
    value.setYear(y);
    return value;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot once for each row of the
// slot with the same name plus "_data".
class TestVariantUtil : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("false") << QVariant(false) << true;
        QTest::newRow("true") << QVariant(true) << false;
        QTest::newRow("int 0") << QVariant(0) << true;
        QTest::newRow("int 5") << QVariant(5) << false;
        QTest::newRow("double 0") << QVariant(0.0) << true;
        QTest::newRow("double -0") << QVariant(-0.0) << true;
        QTest::newRow("double 0.5") << QVariant(0.5) << false;
        QTest::newRow("empty string") << QVariant(QString()) << true;
        QTest::newRow("string 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("date without parts") << QVariant::fromValue(PartialDateTime()) << true;
        QTest::newRow("date with a year") << QVariant::fromValue(year(2021)) << false;
        // Emptiness depends on the type as well as the value: int 0 above becomes invalid, while
        // an unsigned or 64-bit zero is kept, as are an empty byte array and an empty list.
        QTest::newRow("uint 0") << QVariant(0u) << false;
        QTest::newRow("qlonglong 0") << QVariant(qlonglong(0)) << false;
        QTest::newRow("empty byte array") << QVariant(QByteArray()) << false;
        QTest::newRow("empty list") << QVariant(QVariantList()) << false;
    }

    void normalize()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, empty);
        const QVariant normalized = VariantUtil::normalize(value);
        if (empty) {
            QVERIFY(!normalized.isValid());
        } else {
            // The type is compared on its own because QVariant equality can convert between
            // numbers: an int 5 turned into a double 5.0 would still compare equal.
            QCOMPARE(normalized.userType(), value.userType());
            QCOMPARE(normalized, value);
        }
        QVERIFY(!VariantUtil::normalize(QVariant()).isValid());
    }

    void isNumericType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("double") << QVariant(3.5) << false;
        QTest::newRow("float") << QVariant::fromValue(3.5f) << false;
        QTest::newRow("int") << QVariant(3) << true;
        QTest::newRow("qulonglong") << QVariant(qulonglong(3)) << true;
        QTest::newRow("qlonglong") << QVariant(qlonglong(3)) << true;
        QTest::newRow("uint") << QVariant(3u) << true;
        // fromValue keeps the exact type here. Passing a char or a short to the QVariant
        // constructor would promote it to int and test the wrong type.
        QTest::newRow("char") << QVariant::fromValue(char(3)) << true;
        QTest::newRow("unsigned char") << QVariant::fromValue(uchar(3)) << true;
        QTest::newRow("signed char") << QVariant::fromValue(qint8(3)) << false;
        QTest::newRow("short") << QVariant::fromValue(short(3)) << true;
        QTest::newRow("unsigned short") << QVariant::fromValue(ushort(3)) << true;
        QTest::newRow("long") << QVariant::fromValue(long(3)) << true;
        QTest::newRow("unsigned long") << QVariant::fromValue(ulong(3)) << true;
        QTest::newRow("string") << QVariant(QStringLiteral("3")) << false;
        QTest::newRow("bool") << QVariant(true) << false;
        QTest::newRow("invalid") << QVariant() << false;
    }

    void isNumericType()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, numeric);
        QCOMPARE(VariantUtil::isNumericType(value), numeric);
    }

    void uniformize_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariant>("expected");
        const QVariant a(QStringLiteral("a"));
        QTest::newRow("a, a") << QVariantList{a, a} << a;
        QTest::newRow("a, b") << QVariantList{a, QStringLiteral("b")} << QVariant();
        QTest::newRow("empty, a") << QVariantList{QString(), a} << QVariant();
        QTest::newRow("a, empty") << QVariantList{a, QString()} << QVariant();
        QTest::newRow("empty, empty") << QVariantList{QString(), QString()} << QVariant(QString());
        QTest::newRow("invalid, int 0") << QVariantList{QVariant(), 0} << QVariant(0);
        // Members that agree may differ in type. Here the result has the second one's type,
        // double; in the next row it has the first one's, string.
        QTest::newRow("int 1, double 1") << QVariantList{1, 1.0} << QVariant(1.0);
        QTest::newRow("empty string, int 0") << QVariantList{QString(), 0} << QVariant(QString());
        // A difference is final: the closing "a" does not bring back the value lost at "b".
        QTest::newRow("a, b, a") << QVariantList{a, QStringLiteral("b"), a} << QVariant();
        QTest::newRow("dates") << QVariantList{QVariant::fromValue(year(2021)), QVariant::fromValue(year(2021))}
                               << QVariant::fromValue(year(2021));
        QTest::newRow("different dates") << QVariantList{QVariant::fromValue(year(2021)), QVariant::fromValue(year(2020))}
                                         << QVariant();
        QTest::newRow("one value") << QVariantList{a} << a;
    }

    void uniformize()
    {
        QFETCH(QVariantList, values);
        QFETCH(QVariant, expected);
        const QVariant result = VariantUtil::uniformize(values);
        QCOMPARE(result.isValid(), expected.isValid());
        QCOMPARE(result.userType(), expected.userType());
        QCOMPARE(result, expected);
    }

    void unsetMarker()
    {
        // An empty list gives a valid variant that itself holds type QVariant, so "no values" can
        // be told from "values differ", which is invalid.
        const QVariant none = VariantUtil::uniformize({});
        QVERIFY(VariantUtil::isUnsetMarker(none));
        QCOMPARE(none.userType(), int(QMetaType::QVariant));
        QVERIFY(!VariantUtil::isUnsetMarker(QVariant()));

        VariantUtil::UniformData uniform;
        QVERIFY(VariantUtil::isUnsetMarker(uniform.data));
        QVERIFY(VariantUtil::isUnsetMarker(uniform.normalizedData));
        // The first value replaces the marker and returns false, even though it is an empty
        // string. "x" then disagrees with it, so the call returns true and data turns invalid.
        QVERIFY(!uniform.addData(QString()));
        QCOMPARE(uniform.data, QVariant(QString()));
        QVERIFY(uniform.addData(QStringLiteral("x")));
        QVERIFY(!uniform.data.isValid());
    }
};

} // namespace VariantUtilTests

QUAVERO_TEST_GUILESS_MAIN(VariantUtilTests::TestVariantUtil)
#include "tst_variantutil.moc"
