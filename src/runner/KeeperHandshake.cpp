/*
 * Turns a keeper report into one newline-ended line of blank-separated words and back:
 * "start-failed ERRNO" or "ended STATUS LEFTOUT 0|1". decode first splits the text with words,
 * which accepts only exactly one line with single blanks. It then checks the first word, the word
 * count and every number. Any mismatch yields nothing, which the app reads as a keeper that died.
 */
#include "runner/KeeperHandshake.h"

#include <charconv>
#include <vector>

namespace {

constexpr std::string_view startFailed = "start-failed";
constexpr std::string_view ended = "ended";

// The words of one line separated by single blanks; nothing when the text
// is not exactly one line.
std::optional<std::vector<std::string_view>> words(std::string_view text)
{
    // The trailing newline marks a whole report, so empty text or text cut off before it is none.
    if (text.empty() || text.back() != '\n')
        return std::nullopt;
    text.remove_suffix(1);
    std::vector<std::string_view> result;
    for (;;) {
        const std::size_t blank = text.find(' ');
        result.push_back(text.substr(0, blank));
        // An empty word means a leading, trailing or doubled blank, so "ended 0  0 0\n" is
        // refused; a newline inside a word means more than one line.
        if (result.back().empty() || result.back().find('\n') != std::string_view::npos)
            return std::nullopt;
        if (blank == std::string_view::npos)
            return result;
        text.remove_prefix(blank + 1);
    }
}

template <typename Number> bool number(std::string_view word, Number &value)
{
    // The word must be used up entirely, so "12x" is refused, and a value too large for the type
    // fails with an error.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

} // namespace

std::string KeeperHandshake::encode(const Report &report)
{
    if (report.kind == Report::Kind::StartFailed)
        return std::string(startFailed) + ' ' + std::to_string(report.error) + '\n';
    return std::string(ended) + ' ' + std::to_string(report.waitStatus) + ' ' +
           std::to_string(report.leftOut) + ' ' + (report.lateOutputDropped ? "1" : "0") + '\n';
}

std::optional<KeeperHandshake::Report> KeeperHandshake::decode(std::string_view text)
{
    const auto parts = words(text);
    if (!parts)
        return std::nullopt;
    Report report;
    if (parts->size() == 2 && (*parts)[0] == startFailed) {
        report.kind = Report::Kind::StartFailed;
        if (number((*parts)[1], report.error))
            return report;
        return std::nullopt;
    }
    int late = 0;
    // leftOut counts dropped bytes, so a negative value is refused, and the last word must be
    // exactly 0 or 1.
    if (parts->size() == 4 && (*parts)[0] == ended && number((*parts)[1], report.waitStatus) &&
        number((*parts)[2], report.leftOut) && report.leftOut >= 0 && number((*parts)[3], late) &&
        (late == 0 || late == 1)) {
        report.lateOutputDropped = late == 1;
        return report;
    }
    return std::nullopt;
}
