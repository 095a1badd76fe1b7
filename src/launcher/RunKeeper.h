#pragma once

#include "runner/KeeperHandshake.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts the privileged command of one run and sees it through, in a small
// process of its own. pkexec ends its command when the thread that started
// it ends, and the app's threads end with the app; so the command is started
// here, where nothing ends early: quitting the app, closing its window or
// losing its display leaves the command to run to its end. The request file
// stays until then; afterwards the keeper removes the request folder, reports
// how the command ended and exits (see KeeperHandshake).
//
// The command never waits on the app: its output is always read, and what
// the app has not taken yet is kept here (never more than the app keeps), so
// an app that is stopped or slow holds up nothing that runs as root. Once the
// command has ended, what its background children still print is passed on
// until the output has been quiet for a few seconds, and for half a minute at
// most; then the app gets the end of its stream, and anything later is read
// and dropped, so a writer that lingers never blocks and never keeps the app
// waiting.
class RunKeeper
{
public:
    RunKeeper(std::string folderName, std::vector<std::string> command);

    // Runs the command to its end; returns the keeper's exit status.
    int run();

    // Removes the request folder handed over, as an early failure must too.
    static void removeRequest(const char *folderName);

private:
    bool start();
    // Takes output read from the command: kept for the app up to the limit,
    // counted past it.
    void take(const char *bytes, std::size_t size);
    // Passes on what the app can take now without waiting.
    void flush();
    void drain();

    std::string m_folderName;
    std::vector<std::string> m_command;
    pid_t m_pid = -1;
    int m_output = -1;
    KeeperHandshake::Report m_report;
    // Output read but not yet taken by the app, from m_pendingStart on.
    std::string m_pending;
    std::size_t m_pendingStart = 0;
    // Everything ever kept for the app, passed on or pending.
    std::int64_t m_kept = 0;
    // Whether the app still takes the output; false once it has gone.
    bool m_passing = true;
};
