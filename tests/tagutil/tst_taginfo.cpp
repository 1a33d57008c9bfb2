// TagInfo's keys and defaults, moving and cloning, and the defaults of AudioAttributes.
#include "support/TestMain.h"

#include "tagutil/AudioAttributes.h"
#include "tagutil/TagInfo.h"

#include <memory>

namespace TagInfoTests {

// Each slot builds its own TagInfo, so nothing passes from one slot to the next. The typed setters
// and getters are checked against value(), setValue() and properties(), which show the same stored
// slots as QVariants. A function ending in _data fills a table, and Qt Test runs the slot of the
// same name once for each of its rows.
class TestTagInfo : public QObject
{
    Q_OBJECT

private slots:
    void freshInfoAnswersDefaults()
    {
        TagInfo info;
        QCOMPARE(info.tagType(), AudioTagType::Unknown);
        QVERIFY(info.data().isEmpty());
        // An absent number reads as -1 rather than 0, because 0 is a real offset, size or
        // revision. An absent flag reads as false.
        QCOMPARE(info.offset(), qint64(-1));
        QCOMPARE(info.size(), -1);
        QCOMPARE(info.bodyOffset(), qint64(-1));
        QCOMPARE(info.bodySize(), -1);
        QCOMPARE(info.version(), -1);
        QCOMPARE(info.revision(), -1);
        QVERIFY(!info.isPrepended());
        QVERIFY(!info.hasHeader());
        QVERIFY(!info.hasExtendedHeader());
        QVERIFY(!info.hasFooter());
        QVERIFY(!info.isUnsynchronised());
        QVERIFY(!info.isCompressed());
        QVERIFY(!info.isExperimental());
        // The -1 read above is made up by the getter: the slot itself is still empty, and only
        // value() or contains() can tell an absent offset from a stored -1.
        QVERIFY(!info.value(TagInfo::OffsetKey).isValid());
    }

    void settersStoreTheKeysType_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("metaType");
        // The casts matter: QTest checks that each streamed value has exactly the column's type,
        // and an enumerator is not an int. The tag type is stored as a plain int, not as an enum
        // type.
        QTest::newRow("tag type") << int(TagInfo::TagTypeKey) << int(QMetaType::Int);
        QTest::newRow("data") << int(TagInfo::DataKey) << int(QMetaType::QByteArray);
        QTest::newRow("offset") << int(TagInfo::OffsetKey) << int(QMetaType::LongLong);
        QTest::newRow("size") << int(TagInfo::SizeKey) << int(QMetaType::Int);
        QTest::newRow("body offset") << int(TagInfo::BodyOffsetKey) << int(QMetaType::LongLong);
        QTest::newRow("body size") << int(TagInfo::BodySizeKey) << int(QMetaType::Int);
        QTest::newRow("prepended") << int(TagInfo::PrependedKey) << int(QMetaType::Bool);
        QTest::newRow("version") << int(TagInfo::VersionKey) << int(QMetaType::Int);
        QTest::newRow("revision") << int(TagInfo::RevisionKey) << int(QMetaType::Int);
        QTest::newRow("header") << int(TagInfo::HasHeaderKey) << int(QMetaType::Bool);
        QTest::newRow("extended header") << int(TagInfo::HasExtendedHeaderKey) << int(QMetaType::Bool);
        QTest::newRow("footer") << int(TagInfo::HasFooterKey) << int(QMetaType::Bool);
        QTest::newRow("unsynchronised") << int(TagInfo::UnsynchronisedKey) << int(QMetaType::Bool);
        QTest::newRow("compressed") << int(TagInfo::CompressedKey) << int(QMetaType::Bool);
        QTest::newRow("experimental") << int(TagInfo::ExperimentalKey) << int(QMetaType::Bool);
    }

    void settersStoreTheKeysType()
    {
        QFETCH(int, key);
        QFETCH(int, metaType);
        // Every setter runs for each row, though a row looks at one key only. A setter that wrote
        // into another setter's slot would therefore show up in the row of one key or the other.
        TagInfo info;
        info.setTagType(3);
        info.setData(QByteArray("ID3"));
        // 5000000000 is above 2147483647, the largest 32-bit int, so offsets need the 64-bit type
        // that their rows expect.
        info.setOffset(5000000000LL);
        info.setSize(1000);
        info.setBodyOffset(5000000010LL);
        info.setBodySize(990);
        info.setPrepended(true);
        info.setVersion(4);
        // Zero is a value like any other: the revision row fails if a setter treats 0 as nothing
        // to store.
        info.setRevision(0);
        info.setHasHeader(true);
        info.setHasExtendedHeader(true);
        info.setHasFooter(true);
        info.setUnsynchronised(true);
        info.setCompressed(true);
        info.setExperimental(true);
        // An invalid QVariant has the type UnknownType, which no row expects, so a key left empty
        // fails here as well.
        QCOMPARE(info.value(key).userType(), metaType);
    }

    void gettersConvertStoredValues()
    {
        TagInfo info;
        // Values given through setValue() need not have the key's own type. The getter converts on
        // reading: the text "42" gives the offset 42, and the int 1 gives true.
        info.setValue(TagInfo::OffsetKey, QVariant(QStringLiteral("42")));
        info.setValue(TagInfo::PrependedKey, QVariant(1));
        info.setTagType(int(AudioTagType::Ape));
        QCOMPARE(info.offset(), qint64(42));
        QVERIFY(info.isPrepended());
        QCOMPARE(info.tagType(), AudioTagType::Ape);
        // The typed setter has to replace the text stored above. If the two were kept side by
        // side, offset() could still answer 42.
        info.setOffset(5000000000LL);
        QCOMPARE(info.offset(), qint64(5000000000LL));
    }

    // A slot holds a setter's value natively and any other value as given: whichever way it was
    // stored before, the last value is the only one seen, and a removed key is gone everywhere.
    void lastStoredValueWins_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("last");
        // The 7 is tied to the setOffset(7) in the test, which expects the same value back. Change
        // both together.
        QTest::newRow("text, then a setter's number") << int(TagInfo::OffsetKey) << QVariant(QStringLiteral("42"))
                                                      << QVariant(qint64(7));
        QTest::newRow("setter's number, then text") << int(TagInfo::SizeKey) << QVariant(12)
                                                    << QVariant(QStringLiteral("x"));
        QTest::newRow("bytes, then a number") << int(TagInfo::DataKey) << QVariant(QByteArray("abc"))
                                              << QVariant(5);
        QTest::newRow("number, then bytes") << int(TagInfo::DataKey) << QVariant(5)
                                            << QVariant(QByteArray("abc"));
        // Neither bytes nor a bool is what setVersion() stores, so both values of this row must be
        // kept just as given.
        QTest::newRow("bytes in another slot") << int(TagInfo::VersionKey) << QVariant(QByteArray("4"))
                                               << QVariant(true);
    }

    void lastStoredValueWins()
    {
        QFETCH(int, key);
        QFETCH(QVariant, first);
        QFETCH(QVariant, last);
        TagInfo info;
        info.setValue(key, first);
        info.setValue(key, last);
        QCOMPARE(info.value(key), last);
        // QVariant compares numbers of different types by value, so an int 7 equals a qint64 7.
        // Only this check notices a value that came back in another type.
        QCOMPARE(info.value(key).userType(), last.userType());
        QCOMPARE(info.properties(), (QMap<int, QVariant>{{key, last}}));
        // Only the row for OffsetKey ends in a LongLong. A new row with such a last value under
        // another key would fail here, as setOffset() writes to OffsetKey whatever the row's key
        // is.
        if (last.userType() == QMetaType::LongLong) {
            // The typed setter over a value given as text.
            info.setValue(key, first);
            info.setOffset(7);
            QCOMPARE(info.properties(), (QMap<int, QVariant>{{key, last}}));
        }
        info.remove(key);
        QVERIFY(!info.contains(key));
        QVERIFY(info.properties().isEmpty());
        // After the rows that put bytes under DataKey, this shows that the typed getter forgets
        // them too, not just the generic view.
        QCOMPARE(info.data(), QByteArray());
    }

    void moveShiftsOffsetAndBodyOffset()
    {
        TagInfo info;
        info.setOffset(500);
        info.setSize(128);
        // The distance is added to both offsets: 500 + 100 gives 600, and the body offset, never
        // set, becomes -1 + 100 = 99. It is stored as well, so from here on the key is present.
        info.move(100);
        QCOMPARE(info.offset(), qint64(600));
        QCOMPARE(info.bodyOffset(), qint64(99)); // absent counts as -1
        QVERIFY(info.value(TagInfo::BodyOffsetKey).isValid());
        QCOMPARE(info.size(), 128);
        // A negative distance moves back, without stopping at zero: 600 - 600 is 0, but 99 - 600
        // is -501.
        info.move(-600);
        QCOMPARE(info.offset(), qint64(0));
        QCOMPARE(info.bodyOffset(), qint64(-501));
    }

    void cloneCopiesEveryKeyIndependently()
    {
        QObject owner;
        TagInfo info;
        info.setTagType(int(AudioTagType::Id3v2));
        info.setData(QByteArray("abc"));
        info.setOffset(10);
        info.setUnsynchronised(true);
        // Key 99 has no setter or getter of its own, so a clone that copied field by field through
        // the typed methods would lose it.
        info.setValue(99, QStringLiteral("not a documented key"));
        // The parent passed in owns the copy and deletes it when the slot ends, so the copy needs
        // no delete here.
        TagInfo *copy = info.clone(&owner);
        QCOMPARE(copy->parent(), &owner);
        QCOMPARE(copy->properties(), info.properties());
        // Writing to the copy must leave the original alone, for the number as well as for the
        // byte array.
        copy->setOffset(20);
        copy->setData(QByteArray("xyz"));
        QCOMPARE(info.offset(), qint64(10));
        QCOMPARE(info.data(), QByteArray("abc"));
    }

    void defaultAudioAttributes()
    {
        const AudioAttributes attributes;
        QVERIFY(!attributes.valid);
        QCOMPARE(attributes.channels, 0);
        QCOMPARE(attributes.bitrate, 0);
        QCOMPARE(attributes.sampleRate, 0);
        QCOMPARE(attributes.bitsPerSample, 0);
        QCOMPARE(attributes.duration, 0);
        QCOMPARE(attributes.streamSize, qint64(0));
        QCOMPARE(attributes.audioSize, qint64(0));
        // The enum defaults are compared as numbers, so renumbering an enum fails here even if its
        // default keeps its name.
        QCOMPARE(int(attributes.containerType), 7);
        QCOMPARE(int(attributes.codec), 15);
        QCOMPARE(int(attributes.bitrateType), 2);
        QCOMPARE(int(attributes.compressionType), 2);
        QVERIFY(attributes.codecName.isEmpty());
        QVERIFY(attributes.codecFullName.isEmpty());
    }
};

} // namespace TagInfoTests

// The test class is defined in this .cpp file, so its moc output has to be included here. Without
// it the class has no meta-object, through which Qt Test finds the slots.
QUAVERO_TEST_GUILESS_MAIN(TagInfoTests::TestTagInfo)
#include "tst_taginfo.moc"
