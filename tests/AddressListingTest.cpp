/*
 * Tests AddressListing::decode, which turns the server's JSON output into a list of LocalAddress
 * holding origin, bind and name, or gives nothing. Rows in decodes_data must decode to the
 * expected list, and rows in rejects_data must give nothing. Both test methods decode each row
 * twice: once as given, and once with behindNumberBeyondRange planting an out-of-range member
 * first. Each row therefore exercises both reading paths that helper's comment describes, and the
 * two must agree.
 */
#include "catalogue/AddressListing.h"

#include <QTest>

// Registers the list type so it can be a column of row data.
Q_DECLARE_METATYPE(QList<LocalAddress>)

class AddressListingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data();
    void decodes();
    void rejects_data();
    void rejects();
};

namespace {

// json with a member the app ignores, holding a number no 64-bit integer or
// double holds, first in its first object. The parser stops at that number,
// so the rest of json is read on the path that takes such numbers.
QByteArray behindNumberBeyondRange(const QByteArray &json)
{
    // The input is copied because insert changes the array it is called on.
    QByteArray result = json;
    const qsizetype brace = json.indexOf('{');
    // Input without a brace, such as "[]" or empty bytes, comes back unchanged; otherwise, for
    // example, [{"origin":... becomes [{"n":1e999,"origin":....
    return brace < 0 ? result : result.insert(brace + 1, R"("n":1e999,)");
}

} // namespace

void AddressListingTest::decodes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<LocalAddress>>("expected");

    // lan is the expected value of lanMembers, which several rows splice into larger JSON.
    const LocalAddress lan{QStringLiteral("http://192.168.1.20:8080"),
                           QStringLiteral("192.168.1.20"), QStringLiteral("en0")};
    const QByteArray lanMembers =
        R"("origin":"http://192.168.1.20:8080","bind":"192.168.1.20","name":"en0")";
    const LocalAddress v6{QStringLiteral("http://[fd00::5]:8080"), QStringLiteral("fd00::5"),
                          QStringLiteral("en1")};

    QTest::newRow("empty listing") << QByteArray("[]") << QList<LocalAddress>{};
    // Members may come in any order within an element, while elements keep their order in the
    // array.
    QTest::newRow("order is kept")
        << QByteArray(
               R"([{"origin":"http://[fd00::5]:8080","bind":"fd00::5","name":"en1"},)"
               R"({"name":"en0","bind":"192.168.1.20","origin":"http://192.168.1.20:8080"}])")
        << QList<LocalAddress>{v6, lan};
    QTest::newRow("extra members are ignored")
        << QByteArray(R"([{"origin":"http://192.168.1.20:8080","bind":"192.168.1.20","name":"en0",)"
                      R"("family":4,"internal":false}])")
        << QList<LocalAddress>{lan};
    // Empty strings still count as present; the expected element is default-constructed.
    QTest::newRow("empty texts are texts")
        << QByteArray(R"([{"origin":"","bind":"","name":""}])") << QList<LocalAddress>{{}};

    // Hostile input: what each gives is written down in docs/reliability.md.
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray(
               "\xEF\xBB\xBF"
               R"([{"origin":"http://192.168.1.20:8080","bind":"192.168.1.20","name":"en0"}])")
        << QList<LocalAddress>{lan};
    // The escaped NUL stays inside the QString, so the name has three characters and is not cut at
    // the NUL.
    const QString nul = QStringLiteral("e") + QChar(0) + QStringLiteral("n");
    QTest::newRow("escaped NUL") << QByteArray(R"([{"origin":"o","bind":"b","name":"e\u0000n"}])")
                                 << QList<LocalAddress>{
                                        {QStringLiteral("o"), QStringLiteral("b"), nul}};
    QTest::newRow("surrogate pair escape and names written with escapes")
        << QByteArray(R"([{"\u006frigin":"o","bind":"b","name":"\ud83d\ude00"}])")
        << QList<LocalAddress>{
               {QStringLiteral("o"), QStringLiteral("b"), QStringLiteral("\U0001F600")}};
    // A U+FEFF inside a text is content, kept whether raw or escaped; only a leading mark before
    // the document is dropped.
    QTest::newRow("U+FEFF starting a text")
        << QByteArray("[{\"origin\":\"o\",\"bind\":\"\\ufeffb\",\"name\":\"\xEF\xBB\xBFn\"}]")
        << QList<LocalAddress>{
               {QStringLiteral("o"), QStringLiteral("\uFEFFb"), QStringLiteral("\uFEFFn")}};
    // A repeated member that is not read is tolerated, unlike a repeated bind, which rejects_data
    // refuses.
    QTest::newRow("an extra member given twice, with any JSON")
        << QByteArray(R"([{"origin":"http://192.168.1.20:8080","bind":"192.168.1.20","name":"en0",)"
                      R"("x":[1e-999,18446744073709551615],"x":{"y":null,"y":true}}])")
        << QList<LocalAddress>{lan};
    // A number of any size is JSON, and the app reads none in these members.
    QTest::newRow("numbers beyond range in extra members")
        << "[{" + lanMembers +
               R"(,"a":18446744073709551616,"b":-9223372036854775809,"c":1e999,"d":-1e400,"e":)" +
               QByteArray(400, '9') + "}]"
        << QList<LocalAddress>{lan};
    // Out-of-range numbers at several depths before the members that are read must not stop the
    // element from decoding.
    QTest::newRow("numbers beyond range nested in an extra member")
        << R"([{"x":{"a":[1E+999,{"b":[-0.5e-99999,18446744073709551616]}],"c":[[)" +
               QByteArray(400, '1') + "]]}," + lanMembers + "}]"
        << QList<LocalAddress>{lan};
    // Digits inside strings are text, so they are kept as written while the real number in x is
    // ignored.
    QTest::newRow("texts holding numbers beside a number beyond range")
        << QByteArray(R"([{"origin":"-12.5e3 0","bind":"x\" 18446744073709551616 \\",)"
                      R"("name":"1e999","x":-1e999}])")
        << QList<LocalAddress>{{QStringLiteral("-12.5e3 0"),
                                QStringLiteral("x\" 18446744073709551616 \\"),
                                QStringLiteral("1e999")}};
    const QByteArray entry =
        R"({"origin":"http://192.168.1.20:8080","bind":"192.168.1.20","name":"en0"})";
    // Worked size: the entry is 72 bytes, 73 with its comma, so 140,000 copies plus one more make
    // about 10.2 MB and 140,001 elements.
    QTest::newRow("10 MB listing")
        << "[" + (entry + ",").repeated(140'000) + entry + "]" << QList<LocalAddress>(140'001, lan);
}

void AddressListingTest::decodes()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<LocalAddress>, expected);
    const auto decoded = AddressListing::decode(json);
    // Checked before the dereference below, so a failed decode reports here rather than reading an
    // empty optional.
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, expected);
    // The optional is compared with a plain list, so a failed decode on the second path cannot
    // match.
    QCOMPARE(AddressListing::decode(behindNumberBeyondRange(json)), expected);
}

void AddressListingTest::rejects_data()
{
    QTest::addColumn<QByteArray>("json");

    // Empty output is no listing, not an empty listing.
    QTest::newRow("nothing printed") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("eth0 192.168.1.20");
    // The top level must be an array; a single object with every member is still rejected.
    QTest::newRow("object") << QByteArray(R"({"origin":"o","bind":"b","name":"n"})");
    // One bad element fails the whole listing; the valid first element is not returned on its own.
    QTest::newRow("element lacking name")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n"},{"origin":"o2","bind":"b2"}])");
    QTest::newRow("element lacking bind") << QByteArray(R"([{"origin":"o","name":"n"}])");
    // A number where a string is read is the wrong type, not something to convert.
    QTest::newRow("number for bind") << QByteArray(R"([{"origin":"o","bind":4,"name":"n"}])");
    // Valid JSON, but a number of any size is the wrong type where a string is read.
    QTest::newRow("integer beyond 64 bits for bind")
        << QByteArray(R"([{"origin":"o","bind":18446744073709551616,"name":"n"}])");
    QTest::newRow("null origin") << QByteArray(R"([{"origin":null,"bind":"b","name":"n"}])");
    QTest::newRow("element a string") << QByteArray(R"(["o"])");
    // What a reader that passes over values it took without consuming them
    // let through (found by the fuzzer): a colon after a value, a bad
    // literal and a brace too many, all after the members it reads.
    QTest::newRow("garbage after the members read")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n":null,"y":teur}}])");
    // The value is followed by a colon where only a comma or closing brace may stand.
    QTest::newRow("colon for a comma after a value read")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n":"x"}])");
    QTest::newRow("garbage after a value read")
        << QByteArray(R"([{"origin":"o","bind":"b"teur,"name":"n"}])");
    QTest::newRow("garbage and a brace too many after a value read, members follow")
        << QByteArray(R"([{"origin":"o","name":"n":null,"y":teur},"bind":"b"}])");
    // The extra brace closes the array early, leaving a stray bracket behind.
    QTest::newRow("brace too many after the members read")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n"}}])");
    QTest::newRow("bracket too many after the listing")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n"}]])");
    // Only one top-level value may appear.
    QTest::newRow("two documents") << QByteArray("[][]");
    // Deep nesting is refused as a whole, even with nothing else wrong.
    QTest::newRow("10,000 levels deep") << QByteArray(10000, '[') + QByteArray(10000, ']');
    QTest::newRow("10,000 levels deep in an extra member")
        << R"([{"origin":"o","bind":"b","name":"n","x":)" + QByteArray(10000, '[') +
               QByteArray(10000, ']') + "}]";
    // About 11 MB: 300,000 good entries of 37 bytes each, then one lacking name, so the reader
    // must reach the end before accepting anything.
    QTest::newRow("10 MB with one bad entry at the end")
        << "[" + QByteArray(R"({"origin":"o","bind":"b","name":"n"},)").repeated(300'000) +
               R"({"origin":"o","bind":"b"}])";
    // The size of 3 keeps the NUL as a trailing byte after the closed array.
    QTest::newRow("NUL byte after the listing") << QByteArray("[]\0", 3);

    // Which of two values would count is not for a reader to guess.
    QTest::newRow("bind given twice")
        << QByteArray(R"([{"origin":"http://192.168.1.20:8080","bind":"10.0.0.1","name":"en0",)"
                      R"("bind":"192.168.1.20"}])");

    // Malformed JSON, wherever it stands, fails the whole listing.
    QTest::newRow("unknown escape") << QByteArray(R"([{"origin":"o","bind":"b","name":"a\qb"}])");
    // \P is not a JSON escape, so a path written with single backslashes is malformed.
    QTest::newRow("Windows path with single backslashes")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"C:\Path"}])");
    // The size of 40 covers the whole literal, so the raw NUL stays inside the name's quotes.
    QTest::newRow("raw NUL byte") << QByteArray(
        "[{\"origin\":\"o\",\"bind\":\"b\",\"name\":\"e\0n\"}]", 40);
    // Control characters must be escaped inside JSON strings; a raw tab is not allowed.
    QTest::newRow("raw tab") << QByteArray("[{\"origin\":\"o\",\"bind\":\"b\",\"name\":\"e\tn\"}]");
    QTest::newRow("raw control character in an extra member")
        << QByteArray("[{\"origin\":\"o\",\"bind\":\"b\",\"name\":\"n\",\"x\":\"\x1b\"}]");
    QTest::newRow("lone low surrogate escape")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"\udc00"}])");
    QTest::newRow("lone high surrogate escape in an extra member")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n","x":"\ud800"}])");
    // 0xC3 opens a two-byte sequence, but '(' is not a continuation byte.
    QTest::newRow("invalid UTF-8")
        << QByteArray("[{\"origin\":\"o\",\"bind\":\"b\",\"name\":\"\xc3\x28\"}]");
    QTest::newRow("comment") << QByteArray("[] /* none */");
    QTest::newRow("trailing comma") << QByteArray(R"([{"origin":"o","bind":"b","name":"n"},])");
    QTest::newRow("single-quoted text") << QByteArray(R"([{"origin":'o',"bind":"b","name":"n"}])");
    // Each of these numbers breaks the JSON number grammar, even in a member that is never read.
    QTest::newRow("leading zero, plus sign, bare point in an extra member")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n","x":[01,+1,1.,.5]}])");
    QTest::newRow("misspelt literals in an extra member")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n","x":[tru,nulll]}])");
    QTest::newRow("unclosed object") << QByteArray(R"([{"origin":"o","bind":"b","name":"n"])");
    QTest::newRow("unclosed array") << QByteArray(R"([{"origin":"o","bind":"b","name":"n"})");
    QTest::newRow("missing comma") << QByteArray(R"([{"origin":"o" "bind":"b","name":"n"}])");
    QTest::newRow("two colons") << QByteArray(R"([{"origin"::"o","bind":"b","name":"n"}])");
    QTest::newRow("NaN in an extra member")
        << QByteArray(R"([{"origin":"o","bind":"b","name":"n","x":NaN}])");
    // These bytes are the mark and "[]" in UTF-16 little-endian; only UTF-8 is read.
    QTest::newRow("UTF-16 text") << QByteArray("\xff\xfe[\0]\0", 6);
}

void AddressListingTest::rejects()
{
    QFETCH(QByteArray, json);
    QCOMPARE(AddressListing::decode(json), std::nullopt);
    // Read again with every number as 0, the listing must fail all the same.
    QCOMPARE(AddressListing::decode(behindNumberBeyondRange(json)), std::nullopt);
}

QTEST_GUILESS_MAIN(AddressListingTest)
#include "AddressListingTest.moc"
