#include "catalogue/JsonRecord.h"

#include "catalogue/PaddedJson.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <iterator>

namespace {

// A token as simdjson cuts it runs on to the next one, blanks included.
std::string_view withoutTrailingBlanks(std::string_view token)
{
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                              token.back() == '\r'))
        token.remove_suffix(1);
    return token;
}

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

// Whether token, as simdjson cut it from the document, is one JSON number by
// RFC 8259's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
// Written out because simdjson's number readers also refuse a number that
// does not fit a 64-bit integer or a double, and its number classifier does
// not check the form whole; neither is what a member the app ignores needs.
bool isNumber(std::string_view token)
{
    token = withoutTrailingBlanks(token);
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

} // namespace

bool JsonRecord::forEachElement(const QByteArray &json, const std::function<bool(Value &)> &record)
{
    const PaddedJson padded(json, qsizetype(simdjson::SIMDJSON_PADDING));
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::array array;
    // One level more than maxDepth: ignore() opens an array or object to see
    // whether it is empty, which at the deepest level it has to be.
    if (parser.allocate(std::size_t(padded.size()), std::size_t(maxDepth) + 1) !=
            simdjson::SUCCESS ||
        parser.iterate(padded.data(), std::size_t(padded.size()),
                       std::size_t(padded.size()) + simdjson::SIMDJSON_PADDING)
                .get(document) != simdjson::SUCCESS ||
        document.get_array().get(array) != simdjson::SUCCESS)
        return false;
    for (auto element : array) {
        Value value;
        if (element.get(value) != simdjson::SUCCESS || !record(value))
            return false;
    }
    // A second array, say, after the first: the parser stops at the end of
    // the first, and only its position tells what is left.
    const char *rest = nullptr;
    return document.current_location().get(rest) == simdjson::OUT_OF_BOUNDS;
}

bool JsonRecord::text(Value &value, QString &text)
{
    // A text without escapes is taken from the document as it stands: the
    // parser's first pass has checked its UTF-8 and control characters, and
    // unescaping would only copy it byte by byte. The container passes over
    // the value when it moves on.
    std::string_view utf8 = withoutTrailingBlanks(value.raw_json_token());
    if (utf8.size() >= 2 && utf8.front() == '"' && utf8.back() == '"' &&
        utf8.find('\\') == std::string_view::npos)
        utf8 = utf8.substr(1, utf8.size() - 2);
    else if (value.get_string().get(utf8) != simdjson::SUCCESS)
        return false;
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    // QString::fromUtf8 drops a U+FEFF that starts the text, taking it for a
    // byte-order mark; here it belongs to the text. A decoder told to keep it
    // takes twice as long, so only texts that start with one go through it.
    if (utf8.starts_with("\xEF\xBB\xBF")) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                         QStringDecoder::Flag::ConvertInitialBom);
        text = decoder.decode(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    return true;
}

bool JsonRecord::texts(Value &value, QStringList &texts)
{
    // Gathered first, so that the list is made once at its size: growing it
    // text by text, or counting the texts in a pass of their own, took
    // longer. Rows hold a handful of texts.
    QVarLengthArray<QString, 8> read;
    const bool complete = elements(value, [&read](Value &element) {
        QString text;
        if (!JsonRecord::text(element, text))
            return false;
        read.append(std::move(text));
        return true;
    });
    if (complete)
        texts =
            QStringList(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return complete;
}

bool JsonRecord::ignore(Value &value, int depth)
{
    simdjson::ondemand::json_type type;
    if (value.type().get(type) != simdjson::SUCCESS)
        return false;
    // An element or a member makes its container non-empty, and so one more
    // level around what it holds.
    const bool roomInside = depth + 1 < maxDepth;
    switch (type) {
    case simdjson::ondemand::json_type::array:
        return elements(value, [depth, roomInside](Value &element) {
            return roomInside && ignore(element, depth + 1);
        });
    case simdjson::ondemand::json_type::object: {
        simdjson::ondemand::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            return false;
        for (auto member : object) {
            simdjson::ondemand::field field;
            std::string_view name;
            // The name is unescaped only to check its escapes.
            if (std::move(member).get(field) != simdjson::SUCCESS ||
                field.unescaped_key().get(name) != simdjson::SUCCESS || !roomInside ||
                !ignore(field.value(), depth + 1))
                return false;
        }
        return true;
    }
    case simdjson::ondemand::json_type::number:
        // Left unread: the container passes over it when it moves on.
        return isNumber(value.raw_json_token());
    case simdjson::ondemand::json_type::string: {
        std::string_view unescaped;
        return value.get_string().get(unescaped) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::boolean: {
        bool boolean = false;
        return value.get_bool().get(boolean) == simdjson::SUCCESS;
    }
    case simdjson::ondemand::json_type::null: {
        bool null = false;
        return value.is_null().get(null) == simdjson::SUCCESS && null;
    }
    }
    return false;
}
