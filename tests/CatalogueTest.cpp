/*
 * Tests Catalogue::decode, which turns a JSON array of forms into a list of Operation, and
 * Catalogue::load, which does the same from a file. Each form needs the string members id, title,
 * info and button, and a fields array of rows, each row an array of strings. Rows in decodes_data
 * must decode to the expected operations, and rows in rejects_data must give nothing. Each row is
 * decoded twice, once as given and once behind an out-of-range number. Further tests check when
 * PaddedJson uses the caller's bytes in place and when it copies them, and that load gives an
 * empty list for missing, unreadable or rejected files.
 */
#include "catalogue/Catalogue.h"

#include "catalogue/PaddedJson.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// Registers the operation list so it can be a column of row data.
Q_DECLARE_METATYPE(QList<Operation>)

class CatalogueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data();
    void decodes();
    void rejects_data();
    void rejects();
    void readsBytesWithoutOverrunningTheirBuffer();
    void loadsFromFile();
    void loadsEmptyOnUnreadableFile();
    void loadsFixtures_data();
    void loadsFixtures();
};

namespace {

QByteArray form(const QByteArray &fields, const QByteArray &id = "a")
{
    return R"({"id":")" + id + R"(","title":"T","info":"I","button":"B","fields":)" + fields + "}";
}

// One form whose title is the given bytes, between the quotes as they stand.
QByteArray titled(const QByteArray &title)
{
    // The title bytes go between the quotes unchanged, so escapes, control bytes and invalid UTF-8
    // reach the parser as written.
    return R"([{"id":"a","title":")" + title + R"(","info":"I","button":"B","fields":[]}])";
}

// One valid form with an extra member "x" whose value is the given bytes.
QByteArray withExtra(const QByteArray &value)
{
    // chopped(1) drops the form's closing brace so "x" becomes one more member; for example
    // withExtra("1") yields [{...,"fields":[],"x":1}].
    return "[" + form("[]").chopped(1) + R"(,"x":)" + value + "}]";
}

// json with a member the app ignores, holding a number no 64-bit integer or
// double holds, first in its first object. The parser stops at that number,
// so the rest of json is read on the path that takes such numbers.
QByteArray behindNumberBeyondRange(const QByteArray &json)
{
    // The input is copied because insert changes the array it is called on.
    QByteArray result = json;
    const qsizetype brace = json.indexOf('{');
    // Input without a brace is returned unchanged, so rows such as "[]" take the first path twice.
    return brace < 0 ? result : result.insert(brace + 1, R"("n":1e999,)");
}

// Builds the expected Operation for form(): the same id, the fixed texts, and the given rows moved
// in.
Operation operation(QList<QStringList> fields, const QString &id = QStringLiteral("a"))
{
    return {id, QStringLiteral("T"), QStringLiteral("I"), QStringLiteral("B"), std::move(fields)};
}

} // namespace

void CatalogueTest::decodes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<Operation>>("expected");

    QTest::newRow("empty array") << QByteArray("[]") << QList<Operation>{};
    // Spaces and line feeds around and inside the array are allowed.
    QTest::newRow("empty array with blanks") << QByteArray(" \n[ ]\n") << QList<Operation>{};
    QTest::newRow("form without fields")
        << "[" + form("[]") + "]" << QList<Operation>{operation({})};
    QTest::newRow("member order is free")
        << QByteArray(R"([{"fields":[],"button":"B","info":"I","title":"T","id":"a"}])")
        << QList<Operation>{operation({})};
    QTest::newRow("extra members are ignored")
        << QByteArray(
               R"([{"id":"a","title":"T","info":"I","button":"B","fields":[],"icon":7,"x":null}])")
        << QList<Operation>{operation({})};
    // Rows keep every position past the second; x|y stays one text and is not split here.
    QTest::newRow("rows and texts keep their order")
        << "[" + form(R"([["k","Key"],["c","Choose","choice","x|y","extra","more"]])") + "]"
        << QList<Operation>{operation(
               {{QStringLiteral("k"), QStringLiteral("Key")},
                {QStringLiteral("c"), QStringLiteral("Choose"), QStringLiteral("choice"),
                 QStringLiteral("x|y"), QStringLiteral("extra"), QStringLiteral("more")}})};
    QTest::newRow("forms keep file order")
        << "[" + form("[]", "b") + "," + form("[]", "a") + "]"
        << QList<Operation>{operation({}, QStringLiteral("b")), operation({}, QStringLiteral("a"))};
    QTest::newRow("non-ASCII and escapes")
        << QByteArray(
               R"([{"id":"a","title":"Caf\u00e9 \"x\"","info":"<b>i</b>\n","button":"B\u2026","fields":[]}])")
        << QList<Operation>{{QStringLiteral("a"),
                             QStringLiteral("Caf\u00e9 \"x\""),
                             QStringLiteral("<b>i</b>\n"),
                             QStringLiteral("B\u2026"),
                             {}}};
    // A fourth position that is an empty string still counts as a choice list, unlike the
    // three-position choice row that rejects_data refuses.
    QTest::newRow("a choice row with an empty choice list is complete")
        << "[" + form(R"([["c","Choose","choice",""]])") + "]"
        << QList<Operation>{operation({{QStringLiteral("c"), QStringLiteral("Choose"),
                                        QStringLiteral("choice"), QString()}})};
    // Only the lower-case kind requires a fourth position; "Choice" is accepted with three.
    QTest::newRow("a row of kind Choice needs no choices")
        << "[" + form(R"([["c","Choose","Choice"]])") + "]"
        << QList<Operation>{operation(
               {{QStringLiteral("c"), QStringLiteral("Choose"), QStringLiteral("Choice")}})};
    // Keys need only be unique within one form, so the same key in two forms is allowed.
    QTest::newRow("the same key in two forms")
        << "[" + form(R"([["k","Key"]])", "a") + "," + form(R"([["k","Key"]])", "b") + "]"
        << QList<Operation>{
               operation({{QStringLiteral("k"), QStringLiteral("Key")}}),
               operation({{QStringLiteral("k"), QStringLiteral("Key")}}, QStringLiteral("b"))};

    // Hostile input: what each gives is written down in docs/reliability.md.
    QTest::newRow("UTF-8 byte-order mark")
        << "\xEF\xBB\xBF[" + form("[]") + "]" << QList<Operation>{operation({})};
    Operation withNul = operation({});
    // The expected title holds the NUL in the middle, so the decoded text must not be cut there.
    withNul.title = QStringLiteral("T") + QChar(0) + QStringLiteral("x");
    QTest::newRow("escaped NUL in a text")
        << QByteArray(R"([{"id":"a","title":"T\u0000x","info":"I","button":"B","fields":[]}])")
        << QList<Operation>{withNul};
    Operation titledOperation = operation({});
    titledOperation.title = QStringLiteral("/\b\f\n\r\t\\\"\u001f");
    QTest::newRow("every escape JSON has")
        << titled(R"(\/\b\f\n\r\t\\\"\u001F)") << QList<Operation>{titledOperation};
    titledOperation.title = QStringLiteral("\U0001F600");
    // The two halves mix lower- and upper-case hex and still join into one character.
    QTest::newRow("surrogate pair escape")
        << titled(R"(\ud83d\uDE00)") << QList<Operation>{titledOperation};
    // DEL (0x7F) is allowed raw, as only bytes below 0x20 are refused, and U+FFFF is accepted as a
    // character.
    titledOperation.title = QStringLiteral("\x7f\u00e9\u20ac\U0001F600\uFFFF");
    QTest::newRow("raw DEL and non-ASCII UTF-8")
        << titled("\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbf")
        << QList<Operation>{titledOperation};
    // The same expected title serves the raw row and the escaped row that follow.
    titledOperation.title = QStringLiteral("\uFEFFT\uFEFF");
    QTest::newRow("U+FEFF starting a text, raw")
        << titled("\xEF\xBB\xBFT\xEF\xBB\xBF") << QList<Operation>{titledOperation};
    QTest::newRow("U+FEFF starting a text, escaped")
        << titled(R"(\uFEFFT\ufeff)") << QList<Operation>{titledOperation};
    QTest::newRow("member names written with escapes")
        << QByteArray(R"([{"\u0069d":"a","title":"T","info":"I","butto\u006e":"B","fields":[]}])")
        << QList<Operation>{operation({})};
    QTest::newRow("any JSON in an extra member")
        << withExtra(R"({"a":[0,-0,-1.5E+3,2e-2,true,false,null,"\ud83d\ude00"],"b":{},"c":[]})")
        << QList<Operation>{operation({})};
    QTest::newRow("number too small for a double in an extra member")
        << withExtra("1e-999") << QList<Operation>{operation({})};
    // The largest unsigned and smallest signed 64-bit integers and the largest double, all valid
    // JSON.
    QTest::newRow("64-bit integers at their limits in an extra member")
        << withExtra("[18446744073709551615,-9223372036854775808,1.7976931348623157e308]")
        << QList<Operation>{operation({})};
    // A number of any size is JSON, and the app reads none in these members.
    QTest::newRow("integer beyond 64 bits in an extra member")
        << withExtra("18446744073709551616") << QList<Operation>{operation({})};
    QTest::newRow("negative integer beyond 64 bits in an extra member")
        << withExtra("-9223372036854775809") << QList<Operation>{operation({})};
    QTest::newRow("400-digit integer in an extra member")
        << withExtra(QByteArray(400, '9')) << QList<Operation>{operation({})};
    QTest::newRow("number beyond double range in an extra member")
        << withExtra("1e999") << QList<Operation>{operation({})};
    QTest::newRow("negative number beyond double range in an extra member")
        << withExtra("-1e400") << QList<Operation>{operation({})};
    QTest::newRow("numbers beyond range nested in an extra member")
        << withExtra(R"({"a":[1E+999,{"b":[-0.5e-99999,18446744073709551616]}],"c":{"d":[[)" +
                     QByteArray(400, '1') + "]]}}")
        << QList<Operation>{operation({})};
    // Numbers written inside strings are text and are kept as written.
    Operation numbersInTexts = operation({{QStringLiteral("k"), QStringLiteral("1")}});
    numbersInTexts.title = QStringLiteral("-12.5e3 0");
    numbersInTexts.info = QStringLiteral("x\" 18446744073709551616 \\");
    numbersInTexts.button = QStringLiteral("1e999");
    QTest::newRow("texts holding numbers beside a number beyond range")
        << QByteArray(R"([{"id":"a","title":"-12.5e3 0","info":"x\" 18446744073709551616 \\",)"
                      R"("button":"1e999","fields":[["k","1"]],"x":-1e999}])")
        << QList<Operation>{numbersInTexts};
    // Both forms carry an out-of-range number after a leading byte-order mark, and both must still
    // decode.
    QTest::newRow("numbers beyond range in every form, after a byte-order mark")
        << "\xEF\xBB\xBF[" + form("[]").chopped(1) + R"(,"x":1e999},)" +
               form(R"([["k","Key"]])", "b").chopped(1) + R"(,"x":[18446744073709551616]}])"
        << QList<Operation>{operation({}), operation({{QStringLiteral("k"), QStringLiteral("Key")}},
                                                     QStringLiteral("b"))};
    // A repeated member that is never read is tolerated, unlike a repeated id, title or fields.
    QTest::newRow("an extra member given twice")
        << "[" + form("[]").chopped(1) + R"(,"x":1,"x":{"y":1,"y":2}}])"
        << QList<Operation>{operation({})};

    // 5000 forms, each with a 2000-byte info, make just over 10 MB of JSON.
    const QByteArray longInfo(2000, 'i');
    QByteArray manyForms = "[";
    QList<Operation> many;
    for (int index = 0; index < 5000; ++index) {
        const QByteArray id = "f" + QByteArray::number(index);
        // Every form but the first gets a leading comma, so no trailing comma is produced.
        manyForms += QByteArray(index ? "," : "") + R"({"id":")" + id +
                     R"(","title":"T","info":")" + longInfo +
                     R"(","button":"B","fields":[["k","Key"]]})";
        many.append({QString::fromLatin1(id),
                     QStringLiteral("T"),
                     QString::fromLatin1(longInfo),
                     QStringLiteral("B"),
                     {{QStringLiteral("k"), QStringLiteral("Key")}}});
    }
    manyForms += "]";
    QTest::newRow("10 MB of forms") << manyForms << many;
    Operation huge = operation({});
    // A single text of ten million characters, built both as JSON and as the expected QString.
    huge.info = QString(10'000'000, u'i');
    QTest::newRow("a 10 MB text") << R"([{"id":"a","title":"T","info":")" +
                                         QByteArray(10'000'000, 'i') +
                                         R"(","button":"B","fields":[]}])"
                                  << QList<Operation>{huge};
}

void CatalogueTest::decodes()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<Operation>, expected);
    const auto decoded = Catalogue::decode(json);
    // Checked before the dereference below, so a failed decode reports here rather than reading an
    // empty optional.
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, expected);
    // The optional is compared with a plain list, so a failed decode on the second path cannot
    // match.
    QCOMPARE(Catalogue::decode(behindNumberBeyondRange(json)), expected);
}

void CatalogueTest::rejects_data()
{
    QTest::addColumn<QByteArray>("json");

    // An empty file is not an empty catalogue.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("forms");
    // The closing bracket is missing.
    QTest::newRow("truncated") << QByteArray("[") + form("[]");
    QTest::newRow("trailing garbage") << "[" + form("[]") + "] x";
    QTest::newRow("top level object") << form("[]");
    // A string that holds "[]" is not an array.
    QTest::newRow("top level string") << QByteArray(R"("[]")");
    QTest::newRow("element not an object") << QByteArray("[[]]");
    QTest::newRow("element null") << QByteArray("[null]");
    // Each of the five members is required; a single missing one fails the form.
    QTest::newRow("only form lacks info")
        << QByteArray(R"([{"id":"a","title":"T","button":"B","fields":[]}])");
    QTest::newRow("missing id") << QByteArray(
        R"([{"title":"T","info":"I","button":"B","fields":[]}])");
    QTest::newRow("missing fields")
        << QByteArray(R"([{"id":"a","title":"T","info":"I","button":"B"}])");
    QTest::newRow("null title") << QByteArray(
        R"([{"id":"a","title":null,"info":"I","button":"B","fields":[]}])");
    QTest::newRow("number button")
        << QByteArray(R"([{"id":"a","title":"T","info":"I","button":1,"fields":[]}])");
    QTest::newRow("boolean id") << QByteArray(
        R"([{"id":true,"title":"T","info":"I","button":"B","fields":[]}])");
    // fields must be an array, neither an object nor a string.
    QTest::newRow("fields an object") << "[" + form("{}") + "]";
    QTest::newRow("fields a string") << "[" + form(R"("k")") + "]";
    // Each row must itself be an array.
    QTest::newRow("row not an array") << "[" + form(R"(["k"])") + "]";
    // A number in the middle form fails the whole catalogue, even though the forms on either side
    // are valid.
    QTest::newRow("number in a row of one form of many") << "[" + form(R"([["k","Key"]])", "a") +
                                                                "," + form(R"([["k",2]])", "b") +
                                                                "," + form("[]", "c") + "]";
    QTest::newRow("null in a row") << "[" + form(R"([["k","Key",null]])") + "]";
    QTest::newRow("nested array in a row") << "[" + form(R"([["k",["Key"]]])") + "]";
    // 0xFF can never appear in UTF-8, so an id made of it is invalid.
    QTest::newRow("invalid UTF-8") << "[" + form("[]", "\xff") + "]";
    // Forms the window could not lay out.
    QTest::newRow("empty row") << "[" + form("[[]]") + "]";
    // A row needs at least a key and a label.
    QTest::newRow("row of one position") << "[" + form(R"([["k"]])") + "]";
    // The lower-case choice kind needs a fourth position for its choices.
    QTest::newRow("choice row without choices") << "[" + form(R"([["c","Choose","choice"]])") + "]";
    // A key may appear only once within a form.
    QTest::newRow("key twice in one form")
        << "[" + form(R"([["k","Key"],["k","Other","lines"]])") + "]";
    // Deep nesting is refused even inside a member that is never read.
    QTest::newRow("10,000 levels deep in an extra member")
        << R"([{"id":"a","title":"T","info":"I","button":"B","fields":[],"x":)" +
               QByteArray(10000, '[') + QByteArray(10000, ']') + "}]";
    QTest::newRow("10,000 levels deep at the top")
        << QByteArray(10000, '[') + QByteArray(10000, ']');
    // 100,000 valid forms come before one whose only row has a single position, so the decoder
    // cannot accept a prefix.
    QTest::newRow("10 MB with one bad form at the end")
        << "[" + (form("[]") + ",").repeated(100'000) + form(R"([["k"]])") + "]";
    // A trailing NUL byte counts as content after the document.
    QTest::newRow("NUL byte after the document") << "[" + form("[]") + "]" + QByteArray(1, '\0');
    // Duplicate keys are found even when other rows stand between them.
    QTest::newRow("key twice in one form, other rows between")
        << "[" + form(R"([["m","M"],["k","Key"],["a","A"],["z","Z"],["k","Other","lines"]])") + "]";

    // Members given twice: which one would count is not for a reader to guess.
    QTest::newRow("id given twice")
        << QByteArray(R"([{"id":"x","title":"T","info":"I","button":"B","fields":[],"id":"a"}])");
    // Duplicates are refused even when both values would be valid.
    QTest::newRow("fields given twice, both valid")
        << "[" + form("[]").chopped(1) + R"(,"fields":[]}])";
    QTest::newRow("title given twice, once written with an escape") << QByteArray(
        R"([{"id":"a","title":"T","info":"I","button":"B","fields":[],"t\u0069tle":"T"}])");

    // Malformed JSON, wherever it stands, fails the whole catalogue.
    QTest::newRow("unknown escape") << titled(R"(a\qb)");
    // \P is not a JSON escape, so single backslashes in a path are malformed.
    QTest::newRow("Windows path with single backslashes") << titled(R"(C:\Path)");
    // \' is not among JSON's escapes.
    QTest::newRow("escaped single quote") << titled(R"(it\'s)");
    QTest::newRow("upper-case \\U escape") << titled(R"(\U0041)");
    QTest::newRow("\\u escape of three digits") << titled(R"(\u00e)");
    QTest::newRow("\\u escape with a non-hex digit") << titled(R"(\u00g0)");
    // The final backslash escapes the closing quote, leaving the text unterminated.
    QTest::newRow("backslash at the end of a text") << titled("T\\");
    QTest::newRow("unknown escape in an extra member") << withExtra(R"("\q")");
    // \x is not a JSON escape, even inside a row.
    QTest::newRow("unknown escape in a row") << "[" + form(R"([["k","a\xb"]])") + "]";
    // The size of 3 keeps the raw NUL between T and x.
    QTest::newRow("raw NUL byte in a text") << titled(QByteArray("T\0x", 3));
    QTest::newRow("raw tab in a text") << titled("a\tb");
    QTest::newRow("raw line feed in a text") << titled("a\nb");
    QTest::newRow("raw U+001F in a text") << titled("a\x1f");
    QTest::newRow("raw control character in a member name")
        << "[" + form("[]").chopped(1) + ",\"x\x01\":1}]";
    QTest::newRow("raw control character in an extra member") << withExtra("\"\x01\"");
    QTest::newRow("lone high surrogate escape") << titled(R"(\ud800)");
    QTest::newRow("lone low surrogate escape") << titled(R"(\udc00)");
    // A high surrogate must be followed directly by an escaped low one, not by a letter.
    QTest::newRow("high surrogate escape before a letter") << titled(R"(\ud800x)");
    QTest::newRow("two high surrogate escapes") << titled(R"(\ud800\ud800)");
    // A low surrogate cannot come first.
    QTest::newRow("surrogate escapes in reverse order") << titled(R"(\udc00\ud800)");
    QTest::newRow("lone surrogate escape in a row") << "[" + form(R"([["k","\udfff"]])") + "]";
    QTest::newRow("lone surrogate escape in an extra member") << withExtra(R"("\ud800")");
    // Overlong forms, encoded surrogates, cut-off sequences and code points past U+10FFFF are all
    // invalid UTF-8.
    QTest::newRow("overlong UTF-8") << titled("\xc0\xaf");
    QTest::newRow("surrogate encoded in UTF-8") << titled("\xed\xa0\x80");
    QTest::newRow("truncated UTF-8 sequence") << titled("\xe2\x82");
    QTest::newRow("UTF-8 beyond U+10FFFF") << titled("\xf4\x90\x80\x80");
    QTest::newRow("invalid UTF-8 in an extra member") << withExtra("\"\xff\"");
    // A stray byte before the array is neither a byte-order mark nor whitespace.
    QTest::newRow("invalid UTF-8 before the document") << "\xff[" + form("[]") + "]";
    QTest::newRow("line comment") << "[" + form("[]") + "] // forms";
    QTest::newRow("block comment") << "[/* forms */" + form("[]") + "]";
    QTest::newRow("trailing comma after the last form") << "[" + form("[]") + ",]";
    QTest::newRow("trailing comma after the last member") << "[" + form("[]").chopped(1) + ",}]";
    QTest::newRow("trailing comma in a row") << "[" + form(R"([["k","Key",]])") + "]";
    QTest::newRow("missing comma between forms") << "[" + form("[]") + form("[]", "b") + "]";
    QTest::newRow("missing colon")
        << QByteArray(R"([{"id" "a","title":"T","info":"I","button":"B","fields":[]}])");
    QTest::newRow("single-quoted text")
        << QByteArray(R"([{"id":'a',"title":"T","info":"I","button":"B","fields":[]}])");
    QTest::newRow("unquoted member name")
        << QByteArray(R"([{id:"a","title":"T","info":"I","button":"B","fields":[]}])");
    // NaN and Infinity are not JSON numbers.
    QTest::newRow("NaN in an extra member") << withExtra("NaN");
    QTest::newRow("Infinity in an extra member") << withExtra("Infinity");
    // Each of these breaks the JSON number grammar, even in a member that is never read.
    QTest::newRow("leading zero in an extra member") << withExtra("01");
    QTest::newRow("hexadecimal number in an extra member") << withExtra("0x1");
    QTest::newRow("plus sign in an extra member") << withExtra("+1");
    QTest::newRow("number ending in a point in an extra member") << withExtra("1.");
    QTest::newRow("number starting with a point in an extra member") << withExtra(".5");
    QTest::newRow("misspelt true in an extra member") << withExtra("tru");
    QTest::newRow("minus alone in an extra member") << withExtra("-");
    QTest::newRow("exponent without digits in an extra member") << withExtra("[1e,1E+]");
    QTest::newRow("leading zero, negative, in an extra member") << withExtra("-01");
    QTest::newRow("two points in an extra member") << withExtra("1.5.5");
    QTest::newRow("two exponents in an extra member") << withExtra("1e5e5");
    QTest::newRow("two minus signs in an extra member") << withExtra("--1");
    QTest::newRow("misspelt null in an extra member") << withExtra("nulll");
    QTest::newRow("scrambled true in an extra member") << withExtra("teur");
    QTest::newRow("missing comma between numbers in an extra member") << withExtra("[1 2]");
    QTest::newRow("unclosed array in an extra member") << withExtra("[1");
    // A backslash is meaningful only inside a string.
    QTest::newRow("backslash outside a text") << "[" + form("[]") + R"(,\"x"])";
    // Where the app reads a text, a number of any size is the wrong type.
    QTest::newRow("integer beyond 64 bits for the id")
        << QByteArray(R"([{"id":18446744073709551616,"title":"T","info":"I","button":"B",)"
                      R"("fields":[]}])");
    // A number where a text is read is the wrong type, whatever its size.
    QTest::newRow("number beyond double range in a row") << "[" + form(R"([["k",1e999]])") + "]";
    // What a reader that passed over values it had not consumed let through:
    // after a value it read, anything up to a bracket too many.
    QTest::newRow("garbage and a brace too many after the members read")
        << QByteArray(R"([{"id":"a","title":"T","info":"I","fields":[],"button":"B":null,)"
                      R"("y":teur}}])");
    // The colon after "a" stands where a comma is required.
    QTest::newRow("colon for a comma after a value read")
        << QByteArray(R"([{"id":"a":"title","T","info":"I","button":"B","fields":[]}])");
    QTest::newRow("garbage after a value read")
        << QByteArray(R"([{"id":"a"teur,"title":"T","info":"I","button":"B","fields":[]}])");
    // The extra brace closes the array early, so the final bracket is left over.
    QTest::newRow("brace too many after the members read") << "[" + form("[]") + "}]";
    // One bracket too many ends the fields array early inside the form.
    QTest::newRow("bracket too many after a row") << "[" + form(R"([["k","Key"]]])") + "]";
    QTest::newRow("bracket too many after the forms") << "[" + form("[]") + "]]";
    QTest::newRow("two commas") << QByteArray(
        R"([{"id":"a",,"title":"T","info":"I","button":"B","fields":[]}])");
    QTest::newRow("two colons") << QByteArray(
        R"([{"id"::"a","title":"T","info":"I","button":"B","fields":[]}])");
    // JSON whitespace is only space, tab, line feed and carriage return, so a form feed is
    // refused.
    QTest::newRow("form feed as a blank") << "\f[" + form("[]") + "]";
    // A no-break space is not JSON whitespace.
    QTest::newRow("no-break space as a blank") << "[\xc2\xa0" + form("[]") + "]";
    // Only one UTF-8 byte-order mark is dropped, and only at the very start; a UTF-16 mark, a
    // second mark or a mark after a blank is refused.
    QTest::newRow("UTF-16 byte-order mark") << "\xff\xfe[" + form("[]") + "]";
    QTest::newRow("UTF-8 byte-order mark twice") << "\xEF\xBB\xBF\xEF\xBB\xBF[" + form("[]") + "]";
    QTest::newRow("UTF-8 byte-order mark after a blank") << " \xEF\xBB\xBF[" + form("[]") + "]";
    // A mark with no document after it is as empty as an empty file.
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("unterminated text") << QByteArray(R"([{"id":"a)");
    // Only one top-level value may appear.
    QTest::newRow("two arrays") << "[" + form("[]") + "][]";
}

void CatalogueTest::rejects()
{
    QFETCH(QByteArray, json);
    QCOMPARE(Catalogue::decode(json), std::nullopt);
    // Read again with every number as 0, the document must fail all the same.
    QCOMPARE(Catalogue::decode(behindNumberBeyondRange(json)), std::nullopt);
}

void CatalogueTest::readsBytesWithoutOverrunningTheirBuffer()
{
    // The parser reads up to 64 bytes past the last one, so the bytes are
    // read in place only when that much of their own buffer follows them.
    const QByteArray document = "[" + form("[]") + "]";
    // The document is built 4096 bytes into a larger buffer, and removing the first 4096 bytes
    // leaves it with spare room before it.
    QByteArray shifted(4096 + document.size(), ' ');
    std::copy(document.cbegin(), document.cend(), shifted.begin() + 4096);
    shifted.remove(0, 4096);
    // capacity() counts the room freed before the bytes, none of it after.
    QVERIFY(shifted.capacity() - shifted.size() >= 4096);
    // The 4096 spare bytes lie before the data, not after it, so PaddedJson must copy.
    QVERIFY(PaddedJson(shifted, 64).data() != shifted.constData());

    QByteArray roomy = document;
    roomy.reserve(document.size() + 64);
    const PaddedJson inPlace(roomy, 64);
    // The reserve gives 64 bytes after the data, so PaddedJson reads the bytes in place.
    QCOMPARE(inPlace.data(), roomy.constData());

    // The array borrows the document's storage without owning it, and PaddedJson copies rather
    // than reading it in place.
    const QByteArray borrowed = QByteArray::fromRawData(document.constData(), document.size());
    QVERIFY(PaddedJson(borrowed, 64).data() != borrowed.constData());

    QByteArray marked = "\xEF\xBB\xBF" + document;
    marked.reserve(marked.size() + 64);
    const PaddedJson unmarked(marked, 64);
    // With room after it, the marked array is read in place from 3 bytes in, skipping the
    // byte-order mark.
    QCOMPARE(unmarked.data(), marked.constData() + 3);
    QCOMPARE(QByteArrayView(unmarked.data(), unmarked.size()), QByteArrayView(document));
    const QByteArray markedBorrowed = QByteArray::fromRawData(marked.constData(), marked.size());
    // A borrowed marked array is copied, and the copy starts after the mark.
    QCOMPARE(QByteArrayView(PaddedJson(markedBorrowed, 64).data(), document.size()),
             QByteArrayView(document));

    // Whichever way PaddedJson reads them, all five arrays decode to the same single form.
    for (const QByteArray &json : {shifted, roomy, borrowed, marked, markedBorrowed})
        QCOMPARE(Catalogue::decode(json), QList<Operation>{operation({})});
}

void CatalogueTest::loadsFromFile()
{
    // The macro names the shipped catalogue, whose first form is expected to be setup-lan.
    const QString shipped = QStringLiteral(TARNWICK_SHIPPED_CATALOGUE);
    const QList<Operation> tasks = Catalogue::load(shipped);
    QVERIFY(!tasks.isEmpty());
    QCOMPARE(tasks.constFirst().id, QStringLiteral("setup-lan"));
    // A missing file gives an empty list, not an error.
    QCOMPARE(Catalogue::load(QStringLiteral("/nonexistent/actions.json")), QList<Operation>{});
}

void CatalogueTest::loadsEmptyOnUnreadableFile()
{
    // QTemporaryDir removes the directory when the test ends.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // A directory cannot be read as a file, even by root.
    QCOMPARE(Catalogue::load(directory.path()), QList<Operation>{});
}

void CatalogueTest::loadsFixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("valid") << QStringLiteral("valid.json")
                           << QStringList{QStringLiteral("status"), QStringLiteral("backup")};
    // A file cut short gives an empty list, not the forms that came before the cut.
    QTest::newRow("cut short") << QStringLiteral("malformed.json") << QStringList{};
    QTest::newRow("a path with single backslashes")
        << QStringLiteral("windows-path.json") << QStringList{};
}

void CatalogueTest::loadsFixtures()
{
    QFETCH(QString, name);
    QFETCH(QStringList, ids);
    const QString data = QStringLiteral(TARNWICK_TEST_DATA);
    const QString path = data + QStringLiteral("/catalogues/") + name;
    // Checked first because load gives an empty list both for a missing file and for a rejected
    // one.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QStringList loaded;
    // Only the ids are compared, in file order.
    for (const Operation &operation : Catalogue::load(path))
        loaded.append(operation.id);
    QCOMPARE(loaded, ids);
}

QTEST_GUILESS_MAIN(CatalogueTest)
#include "CatalogueTest.moc"
