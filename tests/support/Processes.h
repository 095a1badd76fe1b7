#pragma once

#include <QList>
#include <QString>

// The processes of this machine, as /proc shows them, so that a test can see
// that what it started (scripts, run keepers and their children) has ended.
namespace Processes {

// Live processes whose command line mentions text, other than this one and
// those it runs under; a process that has ended and waits to be reaped has no
// command line any more and does not count.
QList<qint64> mentioning(const QString &text);

// Waits, up to timeout, until no live process mentions text; returns those
// still there then (empty when all have ended).
QList<qint64> awaitNoneMentioning(const QString &text, int timeoutMilliseconds = 30000);

// Whether pid is a live process; one that has ended and waits to be reaped
// is not.
bool isLive(qint64 pid);

// Live processes in the process group group.
QList<qint64> inGroup(qint64 group);

// Waits, up to timeout, until no live process is in the process group group;
// returns those still there then (empty when all have ended).
QList<qint64> awaitNoneInGroup(qint64 group, int timeoutMilliseconds = 30000);

// Waits, up to timeout, until no background job (a thread named
// BackgroundJob::threadName) runs in this process any more; returns how many still do.
int awaitBackgroundJobs(int timeoutMilliseconds = 30000);

} // namespace Processes
