#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the app and the run keeper agree on, in one place. Plain C++ without
// Qt: the keeper is a small program of its own that includes it too.
//
// The app starts the keeper as
//
//   tarnwick-setup-keeper FOLDER-NAME PROGRAM [ARGUMENT…]
//
// with the descriptors below, and its standard output and error on one pipe
// that carries the command's output. When the keeper is done it writes one
// report on the report pipe and exits; the app reads the output to its end,
// reaps the keeper, then reads the report. A keeper that died leaves no
// report, which is how the app tells a run cut short from one that ended.
namespace KeeperHandshake {

// The temporary folder, the request folder FOLDER-NAME in it, and the report
// pipe's write end.
inline constexpr int temporaryFolder = 3;
inline constexpr int requestFolder = 4;
inline constexpr int reportPipe = 5;

// The most of a run's output the app keeps. The keeper passes on no more
// than that, so it never holds more than that for an app that is slow to
// read; the rest it only counts.
inline constexpr std::int64_t outputLimit = std::int64_t(16) << 20;

// Once the command has ended, what its background children still print is
// passed on until the output has been quiet this long...
inline constexpr int quietMilliseconds = 5000;
// ...but never longer than this after the command ended: a writer that never
// pauses must not keep the run open for ever.
inline constexpr int lingerMilliseconds = 30000;

struct Report
{
    enum class Kind
    {
        // The command could not be started; error is the errno.
        StartFailed,
        // The command ran and ended with waitStatus, as waitpid gives it.
        Ended
    };
    Kind kind = Kind::Ended;
    int error = 0;
    int waitStatus = 0;
    // Bytes of output past outputLimit, which were read and dropped.
    std::int64_t leftOut = 0;
    // Whether something still printed when the linger time was up, so that
    // what it printed afterwards was dropped.
    bool lateOutputDropped = false;

    bool operator==(const Report &) const = default;
};

// One line of text, the report as the keeper writes it.
std::string encode(const Report &report);
// The report, or nothing when text is not one (a keeper that died wrote none).
std::optional<Report> decode(std::string_view text);

} // namespace KeeperHandshake
