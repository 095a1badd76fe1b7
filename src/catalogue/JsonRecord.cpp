#include "catalogue/JsonRecord.h"

#include "catalogue/PaddedJson.h"

#include <QStringDecoder>
#include <algorithm>
#include <string_view>

namespace {

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

// Whether token is one JSON number by RFC 8259's grammar, whatever its size:
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumber(std::string_view token)
{
    auto at = token.cbegin();
    const auto end = token.cend();
    const auto digits = [&at, end] {
        const auto start = at;
        while (at != end && isDigit(*at))
            ++at;
        return at != start;
    };
    if (at != end && *at == '-')
        ++at;
    if (at != end && *at == '0')
        ++at;
    else if (!digits())
        return false;
    if (at != end && *at == '.') {
        ++at;
        if (!digits())
            return false;
    }
    if (at != end && (*at == 'e' || *at == 'E')) {
        ++at;
        if (at != end && (*at == '+' || *at == '-'))
            ++at;
        if (!digits())
            return false;
    }
    return at == end;
}

// Where a token outside texts ends: JSON's blanks, its punctuation, a quote,
// and a backslash, which is never JSON there.
bool endsToken(char character)
{
    switch (character) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '[':
    case ']':
    case '{':
    case '}':
    case ',':
    case ':':
    case '"':
    case '\\':
        return true;
    default:
        return false;
    }
}

// json with every number outside texts written as 0 and blanks to the same
// length, followed by padding bytes; nothing when a backslash stands outside
// a text. Only quotes and backslashes tell where texts are, here as in
// simdjson, and neither is touched; a number that stands for a whole token
// becomes another number, so the copy is JSON exactly when json is, nested
// as deep, with the same texts, and every number in range.
//
// Written by hand: simdjson refuses a number it cannot hold as a 64-bit
// integer or a double, stopping there, and has no way to pass over one, nor
// to check a document whole without holding its numbers. Its On Demand
// parser does not check what it is not asked to read.
std::optional<QByteArray> numbersAsZero(std::string_view json, std::size_t padding)
{
    QByteArray copy(qsizetype(json.size() + padding), ' ');
    std::copy(json.cbegin(), json.cend(), copy.begin());
    std::size_t at = 0;
    while (at < json.size()) {
        if (json[at] == '"') {
            // A text runs to the next quote that no backslash escapes.
            for (++at; at < json.size() && json[at] != '"'; ++at) {
                if (json[at] == '\\')
                    ++at;
            }
            ++at;
            continue;
        }
        if (json[at] == '\\')
            return std::nullopt;
        if (endsToken(json[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < json.size() && !endsToken(json[end]))
            ++end;
        if (isNumber(json.substr(at, end - at))) {
            copy[qsizetype(at)] = '0';
            std::fill(copy.begin() + qsizetype(at) + 1, copy.begin() + qsizetype(end), ' ');
        }
        at = end;
    }
    return copy;
}

} // namespace

std::optional<simdjson::dom::array> JsonRecord::array(simdjson::dom::parser &parser,
                                                      const QByteArray &json)
{
    const PaddedJson padded(json, qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::dom::array array;
    simdjson::error_code error =
        parser.parse(padded.data(), std::size_t(padded.size()), false).get_array().get(array);
    // A number the parser cannot hold stops it there, and the document may
    // hold one in a member the app ignores. The app reads no number, so the
    // document is parsed again with every number written as 0: the whole of
    // it is still checked, and a number out of place still fails it.
    if (error == simdjson::NUMBER_ERROR) {
        const auto zeroed =
            numbersAsZero(std::string_view(padded.data(), std::size_t(padded.size())),
                          simdjson::SIMDJSON_PADDING);
        if (!zeroed)
            return std::nullopt;
        error = parser.parse(zeroed->constData(), std::size_t(padded.size()), false)
                    .get_array()
                    .get(array);
    }
    if (error != simdjson::SUCCESS)
        return std::nullopt;
    return array;
}

std::optional<QString> JsonRecord::text(simdjson::dom::element value)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    // QString::fromUtf8 drops a U+FEFF that starts the text, taking it for a
    // byte-order mark; here it belongs to the text. A decoder told to keep it
    // takes twice as long, so only texts that start with one go through it.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder.decode(bytes));
    }
    return QString::fromUtf8(bytes);
}

std::optional<QStringList> JsonRecord::texts(simdjson::dom::element value)
{
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    QStringList result;
    result.reserve(qsizetype(array.size()));
    for (const simdjson::dom::element element : array) {
        auto text = JsonRecord::text(element);
        if (!text)
            return std::nullopt;
        result.append(std::move(*text));
    }
    return result;
}
