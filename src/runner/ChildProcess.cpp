#include "runner/ChildProcess.h"

#include "runner/Cancellation.h"
#include "runner/Descriptor.h"
#include "runner/Spawn.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

std::vector<std::string> encoded(const QStringList &words)
{
    std::vector<std::string> result;
    result.reserve(std::size_t(words.size()));
    for (const QString &word : words)
        result.push_back(QFile::encodeName(word).toStdString());
    return result;
}

} // namespace

ChildProcess ChildProcess::start(const QStringList &argv, const Options &options,
                                 ProcessGroup group)
{
    ChildProcess child;
    if (argv.isEmpty()) {
        child.m_error = tr("Could not start a program: no program was given");
        return child;
    }
    const QString &program = argv.constFirst();
    const auto failed = [&child, &program](int error) {
        child.m_error = tr("Could not start %1: %2").arg(program, qt_error_string(error));
        return std::move(child);
    };

    // Every descriptor the child gets is placed by a dup2 from one above all
    // the places it goes to, so no dup2 overwrites a source still to come.
    const int firstFree = STDERR_FILENO + 1 + int(options.passed.size());
    Descriptor readEnd;
    Descriptor writeEnd;
    if (!Descriptor::makePipe(readEnd, writeEnd))
        return failed(errno);
    const Descriptor output(::fcntl(writeEnd.get(), F_DUPFD_CLOEXEC, firstFree));
    writeEnd.reset();
    if (!output.isOpen())
        return failed(errno);
    std::vector<Descriptor> passed;
    for (const int fd : options.passed) {
        passed.emplace_back(::fcntl(fd, F_DUPFD_CLOEXEC, firstFree));
        if (!passed.back().isOpen())
            return failed(errno);
    }

    Spawn spawn(firstFree - 1);
    spawn.duplicate(output.get(), STDOUT_FILENO);
    if (options.errors == ErrorStream::SameAsOutput)
        spawn.duplicate(output.get(), STDERR_FILENO);
    else
        spawn.discard(STDERR_FILENO);
    for (std::size_t index = 0; index < passed.size(); ++index)
        spawn.duplicate(passed[index].get(), STDERR_FILENO + 1 + int(index));
    if (group == ProcessGroup::Own)
        spawn.leadOwnGroup();

    const std::vector<std::string> arguments = encoded(argv);
    const std::vector<std::string> variables =
        options.environment ? encoded(*options.environment) : std::vector<std::string>{};
    pid_t pid = 0;
    const int spawned =
        spawn.start(&pid, arguments.front().c_str(), Spawn::pointers(arguments).data(),
                    options.environment ? Spawn::pointers(variables).data() : environ);
    if (spawned != 0)
        return failed(spawned);
    // The child's copies are the only write ends now, so the end of stream
    // comes when the child and its descendants have closed theirs.
    child.m_pid = pid;
    child.m_output = readEnd.release();
    child.m_ownGroup = group == ProcessGroup::Own;
    return child;
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_output(std::exchange(other.m_output, -1)),
      m_ownGroup(other.m_ownGroup), m_error(std::move(other.m_error))
{}

ChildProcess::~ChildProcess()
{
    wait();
}

void ChildProcess::read(const Sink &sink)
{
    if (m_output < 0)
        return;
    // One buffer, read into again and again, stays in the cache.
    constexpr qsizetype chunk = 65536;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = Descriptor::readSome(m_output, buffer.data(), chunk);
        if (count <= 0)
            break;
        sink(QByteArrayView(buffer.constData(), count));
    }
    ::close(m_output);
    m_output = -1;
}

bool ChildProcess::readUntil(const Taker &take, const Cancellation &cancellation,
                             std::chrono::steady_clock::time_point deadline)
{
    if (m_output < 0)
        return true;
    constexpr qsizetype chunk = 65536;
    QByteArray buffer(chunk, Qt::Uninitialized);
    // The output, and beside it what wakes the wait when it is cancelled;
    // the poll's timeout keeps the deadline.
    pollfd watched[] = {{cancellation.descriptor(), POLLIN, 0}, {m_output, POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = ::poll(
            watched, 2, int(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX)));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        if (watched[0].revents != 0)
            return false;
        const ssize_t count = Descriptor::readSome(m_output, buffer.data(), chunk);
        if (count <= 0)
            break;
        if (!take(QByteArrayView(buffer.constData(), count)))
            return false;
    }
    ::close(m_output);
    m_output = -1;
    return true;
}

void ChildProcess::end()
{
    // Before it is reaped: until then its number names no other process or
    // group.
    if (m_pid > 0)
        ::kill(m_ownGroup ? -m_pid : m_pid, SIGKILL);
}

void ChildProcess::wait()
{
    if (m_output >= 0) {
        // Not read: closing first lets a child blocked on a full pipe end.
        ::close(m_output);
        m_output = -1;
    }
    if (m_pid <= 0)
        return;
    Spawn::reap(m_pid);
    m_pid = -1;
}
