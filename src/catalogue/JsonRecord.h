#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <simdjson.h>
#include <string_view>
#include <utility>

// Strict reading of a JSON array of records. The whole document must be
// RFC 8259 JSON, members the app ignores included, or nothing is read from
// it. simdjson's On Demand parser checks the UTF-8 of every byte and the
// control characters in texts in one pass over the whole document, and the
// rest (escapes, literals, numbers, brackets, commas and colons) only in what
// it is asked to read; so every value is read, an ignored member's too
// (ignore()). A number in an ignored member need only be written as JSON
// writes numbers, whatever its size: the DOM parser refused one it could not
// hold, and with it the whole document. A member counts only when it is
// present once with exactly the expected JSON type, so that null, numbers or
// nested values never pass for text.
namespace JsonRecord {

using Value = simdjson::ondemand::value;

// The nesting simdjson's DOM parser allows: at most 1,023 non-empty arrays
// and objects around the deepest value. Nothing the app reads goes deeper
// than a row, and an ignored member gets no more than the DOM parser gave it.
inline constexpr int maxDepth = int(simdjson::DEFAULT_MAX_DEPTH);
// A member of a record: inside the top-level array and the record.
inline constexpr int memberDepth = 2;

// Hands each element of the top-level array of json to record, in order, and
// checks that nothing follows the array. False when json is not one JSON
// array, when anything in it is not JSON, or when record refuses an element.
// A UTF-8 byte-order mark before the array is skipped.
bool forEachElement(const QByteArray &json, const std::function<bool(Value &)> &record);

// Hands each element of the array value to read, in order; false when value
// is not an array, is not JSON, or read refuses an element.
template <typename Read> bool elements(Value &value, Read read);

// Reads a record, an element of the top-level array: hands each member named
// in names to read, with its index in names, and checks every other member
// with ignore(). False when value is not an object, lacks one of the names,
// has one twice (however the name is written), is not JSON, or read refuses.
template <std::size_t N, typename Read>
bool members(Value &value, const std::array<std::string_view, N> &names, Read read);

// A JSON string, into text; false for any other JSON value.
bool text(Value &value, QString &text);
// An array of JSON strings, into texts.
bool texts(Value &value, QStringList &texts);

// Checks value, with depth non-empty arrays and objects around it, as JSON
// throughout and passes over it: false when anything in it is not JSON or it
// nests deeper than maxDepth. Its content is not kept.
bool ignore(Value &value, int depth);

} // namespace JsonRecord

template <typename Read> bool JsonRecord::elements(Value &value, Read read)
{
    simdjson::ondemand::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return false;
    // A fault found while moving on (a missing comma, say) comes as an element.
    for (auto element : array) {
        Value item;
        if (element.get(item) != simdjson::SUCCESS || !read(item))
            return false;
    }
    return true;
}

template <std::size_t N, typename Read>
bool JsonRecord::members(Value &value, const std::array<std::string_view, N> &names, Read read)
{
    static_assert(N <= 32, "members are tracked in one 32-bit mask");
    simdjson::ondemand::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS)
        return false;
    std::uint32_t seen = 0;
    // One pass over the members, in the order written: a value is read where
    // it stands, and a name given twice is seen.
    for (auto member : object) {
        simdjson::ondemand::field field;
        std::string_view name;
        if (std::move(member).get(field) != simdjson::SUCCESS ||
            field.unescaped_key().get(name) != simdjson::SUCCESS)
            return false;
        std::size_t index = 0;
        while (index < N && names[index] != name)
            ++index;
        if (index == N) {
            if (!ignore(field.value(), memberDepth))
                return false;
            continue;
        }
        const std::uint32_t bit = std::uint32_t(1) << index;
        if ((seen & bit) || !read(index, field.value()))
            return false;
        seen |= bit;
    }
    return seen == (std::uint64_t(1) << N) - 1;
}
