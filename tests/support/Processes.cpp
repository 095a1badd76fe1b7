#include "Processes.h"

#include "runner/BackgroundJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <optional>

namespace {

struct StatFields
{
    char state;
    qint64 parent;
    qint64 group;
};

// The state letter, parent and process group from /proc/<pid>/stat, or
// nothing when there is no such process. The command name in parentheses may
// hold blanks and parentheses itself, so the fields are counted from its end.
std::optional<StatFields> readStat(const QString &pid)
{
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
    // state, parent, process group, …
    if (fields.size() < 3 || fields.at(0).isEmpty())
        return std::nullopt;
    return StatFields{fields.at(0).at(0), fields.at(1).toLongLong(), fields.at(2).toLongLong()};
}

// This process and those it runs under: one that started it with the text on
// its command line (a suite naming the program folder) waits for it, and is
// no process running from there.
QList<qint64> selfAndAncestors()
{
    QList<qint64> found{QCoreApplication::applicationPid()};
    while (found.constLast() > 1) {
        const auto process = readStat(QString::number(found.constLast()));
        if (!process || process->parent <= 0 || found.contains(process->parent))
            break;
        found.append(process->parent);
    }
    return found;
}

} // namespace

QList<qint64> Processes::mentioning(const QString &text)
{
    // Every command line "mentions" the empty text; asking for it is a
    // mistake that must not pass as "nothing is running".
    if (text.isEmpty())
        qFatal("Processes::mentioning: no text given");
    const QByteArray wanted = text.toUtf8();
    const QList<qint64> excluded = selfAndAncestors();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || excluded.contains(pid))
            continue;
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray words = file.readAll();
        words.replace('\0', ' ');
        if (words.contains(wanted))
            found.append(pid);
    }
    return found;
}

QList<qint64> Processes::awaitNoneMentioning(const QString &text, int timeoutMilliseconds)
{
    QList<qint64> left;
    // What is left says whether it worked.
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            left = mentioning(text);
            return left.isEmpty();
        },
        timeoutMilliseconds);
    return left;
}

bool Processes::isLive(qint64 pid)
{
    const auto process = readStat(QString::number(pid));
    return process && process->state != 'Z';
}

QList<qint64> Processes::inGroup(qint64 group)
{
    // Kernel threads are in group 0; a pid that was never read must not
    // pass as "nothing is running".
    if (group <= 0)
        qFatal("Processes::inGroup: no group given");
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const auto process = readStat(entry);
        if (process && process->state != 'Z' && process->group == group)
            found.append(pid);
    }
    return found;
}

QList<qint64> Processes::awaitNoneInGroup(qint64 group, int timeoutMilliseconds)
{
    QList<qint64> left;
    // What is left says whether it worked.
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            left = inGroup(group);
            return left.isEmpty();
        },
        timeoutMilliseconds);
    return left;
}

int Processes::awaitBackgroundJobs(int timeoutMilliseconds)
{
    const auto running = [] {
        int count = 0;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile name(tasks.filePath(task + QStringLiteral("/comm")));
            if (name.open(QIODevice::ReadOnly) &&
                name.readAll().trimmed() == BackgroundJob::threadName)
                ++count;
        }
        return count;
    };
    int left = 0;
    // What is left says whether it worked.
    [[maybe_unused]] const bool ended = QTest::qWaitFor(
        [&] {
            left = running();
            return left == 0;
        },
        timeoutMilliseconds);
    return left;
}
