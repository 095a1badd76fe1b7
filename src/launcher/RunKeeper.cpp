#include "RunKeeper.h"

#include "runner/Descriptor.h"
#include "runner/PrivateFolder.h"
#include "runner/SignalPipe.h"
#include "runner/Spawn.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void report(const KeeperHandshake::Report &report)
{
    const std::string text = KeeperHandshake::encode(report);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written =
            ::write(KeeperHandshake::reportPipe, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += std::size_t(written);
    }
}

void reportStartFailure(int error)
{
    KeeperHandshake::Report failure;
    failure.kind = KeeperHandshake::Report::Kind::StartFailed;
    failure.error = error;
    report(failure);
}

int millisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<milliseconds>(when - Clock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, KeeperHandshake::lingerMilliseconds));
}

} // namespace

RunKeeper::RunKeeper(std::string folderName, std::vector<std::string> command)
    : m_folderName(std::move(folderName)), m_command(std::move(command))
{}

void RunKeeper::removeRequest(const char *folderName)
{
    struct stat status;
    if (::fstat(KeeperHandshake::temporaryFolder, &status) == 0 && S_ISDIR(status.st_mode) &&
        ::fstat(KeeperHandshake::requestFolder, &status) == 0 && S_ISDIR(status.st_mode)) {
        PrivateFolder::remove(KeeperHandshake::temporaryFolder, folderName,
                              KeeperHandshake::requestFolder);
    }
}

int RunKeeper::run()
{
    SignalPipe ended({SIGCHLD});
    if (!ended.isValid() || !Descriptor::setWaiting(STDOUT_FILENO, false)) {
        reportStartFailure(errno);
        removeRequest(m_folderName.c_str());
        return 1;
    }

    if (!start()) {
        removeRequest(m_folderName.c_str());
        return 1;
    }
    const Descriptor output(m_output);
    Descriptor::setWaiting(output.get(), false);

    bool running = true;
    bool outputOpen = true;
    // Once the command has ended: until when its output is passed on.
    bool handingBack = false;
    Clock::time_point lingerUntil;
    Clock::time_point quietUntil;
    char buffer[65536];
    for (;;) {
        int timeout = -1;
        if (!running && !handingBack) {
            const Clock::time_point now = Clock::now();
            if (!outputOpen || now >= quietUntil) {
                handingBack = true;
            } else if (now >= lingerUntil) {
                handingBack = true;
                m_report.lateOutputDropped = true;
            } else {
                timeout = millisecondsUntil(std::min(quietUntil, lingerUntil));
            }
        }
        const bool pending = m_passing && m_pendingStart < m_pending.size();
        if (handingBack && !pending)
            break;

        pollfd watched[3] = {{ended.descriptor(), POLLIN, 0},
                             {outputOpen ? output.get() : -1, POLLIN, 0},
                             {pending ? STDOUT_FILENO : -1, POLLOUT, 0}};
        if (::poll(watched, 3, timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents != 0) {
            ended.clear();
            int status = 0;
            if (running && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                running = false;
                m_report.waitStatus = status;
                // The command has ended: the request has served its turn.
                removeRequest(m_folderName.c_str());
                const Clock::time_point now = Clock::now();
                quietUntil = now + milliseconds(KeeperHandshake::quietMilliseconds);
                lingerUntil = now + milliseconds(KeeperHandshake::lingerMilliseconds);
            }
        }
        if (watched[1].revents != 0) {
            const ssize_t count = Descriptor::readSome(output.get(), buffer, sizeof buffer);
            if (count > 0) {
                if (handingBack) {
                    // Past the hand-back, and the app is not told by whom.
                    m_report.lateOutputDropped = true;
                } else {
                    take(buffer, std::size_t(count));
                    if (!running)
                        quietUntil =
                            Clock::now() + milliseconds(KeeperHandshake::quietMilliseconds);
                }
            } else if (count == 0 || errno != EAGAIN) {
                // Every writer has closed the output. The command may still
                // be running, having closed its output early; the app's run
                // lasts as long as the command does.
                outputOpen = false;
            }
        }
        if (watched[2].revents != 0)
            flush();
    }

    report(m_report);
    ::close(KeeperHandshake::reportPipe);
    if (!outputOpen)
        return 0;
    // Ended, and quiet or lingering for long enough, but someone still holds
    // the output open. The app gets the end of its stream when this process
    // exits; a child of it reads on and drops what comes, so the writer
    // never blocks.
    if (!m_passing) {
        drain();
        return 0;
    }
    const pid_t drainer = ::fork();
    if (drainer == 0) {
        ::close(STDOUT_FILENO);
        ::close(STDERR_FILENO);
        drain();
        ::_exit(0);
    }
    return 0;
}

bool RunKeeper::start()
{
    Descriptor readEnd;
    Descriptor writeEnd;
    if (!Descriptor::makePipe(readEnd, writeEnd)) {
        reportStartFailure(errno);
        return false;
    }

    Spawn spawn(STDERR_FILENO);
    spawn.duplicate(writeEnd.get(), STDOUT_FILENO);
    spawn.duplicate(writeEnd.get(), STDERR_FILENO);

    const int spawned =
        spawn.start(&m_pid, m_command.front().c_str(), Spawn::pointers(m_command).data(), environ);
    if (spawned != 0) {
        reportStartFailure(spawned);
        return false;
    }
    m_output = readEnd.release();
    return true;
}

void RunKeeper::take(const char *bytes, std::size_t size)
{
    const std::int64_t room = KeeperHandshake::outputLimit - m_kept;
    const std::size_t kept = std::size_t(std::clamp<std::int64_t>(room, 0, std::int64_t(size)));
    m_report.leftOut += std::int64_t(size - kept);
    m_kept += std::int64_t(kept);
    if (!m_passing || kept == 0)
        return;
    // What was passed on is let go of once it is half the buffer, so the
    // buffer neither grows past what is pending nor is moved on every write.
    if (m_pendingStart > 0 && m_pendingStart >= m_pending.size() / 2) {
        m_pending.erase(0, m_pendingStart);
        m_pendingStart = 0;
    }
    m_pending.append(bytes, kept);
    flush();
}

void RunKeeper::flush()
{
    while (m_passing && m_pendingStart < m_pending.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, m_pending.data() + m_pendingStart,
                                        m_pending.size() - m_pendingStart);
        if (written >= 0) {
            m_pendingStart += std::size_t(written);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // The app has gone: the command's output is dropped from now on.
        m_passing = false;
    }
    if (m_pendingStart == m_pending.size() || !m_passing) {
        m_pending.clear();
        m_pendingStart = 0;
        // Megabytes kept for an app that was stopped go back once it caught up.
        if (m_pending.capacity() > std::size_t(1) << 20)
            m_pending.shrink_to_fit();
    }
}

void RunKeeper::drain()
{
    // The output was made non-blocking; the drainer waits for what comes.
    Descriptor::setWaiting(m_output, true);
    char buffer[65536];
    while (Descriptor::readSome(m_output, buffer, sizeof buffer) > 0) {
    }
}
