#include "catalogue/Catalogue.h"

#include "catalogue/FieldRow.h"
#include "catalogue/JsonRecord.h"

#include <QFile>
#include <QLoggingCategory>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace {

// Says where the catalogue was looked for and what came of it: the window
// only says to reinstall, which does not tell a packager which path was wrong.
Q_LOGGING_CATEGORY(catalogueLog, "tarnwick.catalogue", QtWarningMsg)

std::optional<Operation> decodeOperation(JsonRecord::Value &value)
{
    static constexpr std::array<std::string_view, 5> names{"id", "title", "info", "button",
                                                           "fields"};
    Operation operation;
    const auto readMember = [&operation](std::size_t index, JsonRecord::Value &member) {
        switch (index) {
        case 0:
            return JsonRecord::text(member, operation.id);
        case 1:
            return JsonRecord::text(member, operation.title);
        case 2:
            return JsonRecord::text(member, operation.info);
        case 3:
            return JsonRecord::text(member, operation.button);
        default:
            return JsonRecord::elements(member, [&operation](JsonRecord::Value &row) {
                QStringList texts;
                if (!JsonRecord::texts(row, texts))
                    return false;
                operation.fields.append(std::move(texts));
                return true;
            });
        }
    };
    if (!JsonRecord::members(value, names, readMember))
        return std::nullopt;
    return operation;
}

} // namespace

std::optional<QList<Operation>> Catalogue::decode(const QByteArray &json)
{
    QList<Operation> operations;
    const bool read = JsonRecord::forEachElement(json, [&operations](JsonRecord::Value &value) {
        auto operation = decodeOperation(value);
        if (!operation || !isWellFormed(*operation))
            return false;
        operations.append(std::move(*operation));
        return true;
    });
    if (!read)
        return std::nullopt;
    return operations;
}

QList<Operation> Catalogue::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(catalogueLog, "could not read the catalogue %s: %s", qUtf8Printable(path),
               qUtf8Printable(file.errorString()));
        return {};
    }
    auto operations = decode(file.readAll());
    if (!operations) {
        qCInfo(catalogueLog, "the catalogue %s is not a valid catalogue of forms",
               qUtf8Printable(path));
        return {};
    }
    qCInfo(catalogueLog, "loaded %lld forms from %s", static_cast<long long>(operations->size()),
           qUtf8Printable(path));
    return std::move(*operations);
}

// Rows the window relies on: a key and a label on every row, choices on every
// choice row, and no key twice within one form.
bool Catalogue::isWellFormed(const Operation &operation)
{
    // Sorted and compared neighbour to neighbour rather than hashed into a
    // set: hashing every key was the largest part of decoding a catalogue.
    QVarLengthArray<QString, 32> keys;
    for (const QStringList &fields : operation.fields) {
        const FieldRow row(fields);
        if (!row.isComplete())
            return false;
        keys.append(row.key());
    }
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.cbegin(), keys.cend()) == keys.cend();
}
