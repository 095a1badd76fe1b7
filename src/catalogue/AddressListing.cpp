#include "catalogue/AddressListing.h"

#include "catalogue/JsonRecord.h"

std::optional<QList<LocalAddress>> AddressListing::decode(const QByteArray &json)
{
    static constexpr std::array<std::string_view, 3> names{"origin", "bind", "name"};
    QList<LocalAddress> addresses;
    const bool read = JsonRecord::forEachElement(json, [&addresses](JsonRecord::Value &value) {
        LocalAddress address;
        const auto readMember = [&address](std::size_t index, JsonRecord::Value &member) {
            QString &text = index == 0 ? address.origin : index == 1 ? address.bind : address.name;
            return JsonRecord::text(member, text);
        };
        if (!JsonRecord::members(value, names, readMember))
            return false;
        addresses.append(std::move(address));
        return true;
    });
    if (!read)
        return std::nullopt;
    return addresses;
}
