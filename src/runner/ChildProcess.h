#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

class Cancellation;

// Runs one child process with its output on a pipe, reads the pipe until every
// writer has closed it, and only then reaps the child. QProcess stops reading
// once the child itself has ended, which loses what a background grandchild
// still writes; a server script that forks a helper must not lose its output,
// hence this small helper over posix_spawn, pipe, read and waitpid. The exit
// status is deliberately not looked at: the output is the whole report.
//
// The child gets standard input, output and error, the descriptors it is
// handed explicitly, and nothing else: a descriptor the app inherited from
// its shell, or another thread's pipe, never reaches it.
class ChildProcess
{
    Q_DECLARE_TR_FUNCTIONS(ChildProcess)

public:
    enum class ErrorStream
    {
        SameAsOutput,
        Discarded
    };

    struct Options
    {
        ErrorStream errors = ErrorStream::SameAsOutput;
        // Replaces the app's own environment entirely when given.
        std::optional<QStringList> environment;
        // Handed to the child as descriptors 3, 4, … in this order.
        QList<int> passed;
    };

    // Whether the child stays in the app's process group or leads one of its
    // own, which end() ends whole, with whatever the child started.
    enum class ProcessGroup
    {
        Shared,
        Own
    };

    // Takes each piece of output as it is read; the pieces are only valid
    // during the call.
    using Sink = std::function<void(QByteArrayView)>;
    // The same, and says whether to read on.
    using Taker = std::function<bool(QByteArrayView)>;

    // Starts argv; its first word is the executable's path, run as is (no
    // PATH search). Check started() before reading.
    static ChildProcess start(const QStringList &argv, const Options &options,
                              ProcessGroup group = ProcessGroup::Shared);

    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&) = delete;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    // Reaps a child that was started and not waited for.
    ~ChildProcess();

    bool started() const { return m_pid > 0; }
    const QString &error() const { return m_error; }

    // Hands the output to sink until every writer has closed the pipe.
    void read(const Sink &sink);
    // Hands the output to take until every writer has closed the pipe (true),
    // or until take declines more, cancellation is cancelled or the deadline
    // passes (false); then nothing more is read, and the child runs on until
    // end().
    bool readUntil(const Taker &take, const Cancellation &cancellation,
                   std::chrono::steady_clock::time_point deadline);
    // Kills the child at once, with its whole group when it leads one; it is
    // still to be waited for.
    void end();
    // Waits for the child to end, after the output has been read.
    void wait();

private:
    ChildProcess() = default;

    pid_t m_pid = -1;
    int m_output = -1;
    bool m_ownGroup = false;
    QString m_error;
};
