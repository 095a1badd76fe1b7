#pragma once

#include <QMutex>
#include <QString>
#include <optional>

// The latest line a run has printed, handed from the thread that reads the
// output to the window that shows it. The reader sets it as often as output
// comes; the window takes it a few times a second, so however fast a command
// prints, the window does a bounded amount of work for it.
class RunProgress
{
public:
    // Longer lines are cut to their end; nobody reads more in a status line.
    static constexpr qsizetype longestLine = 1024;

    void setLatestLine(const QString &line);
    // The line, once after each change.
    std::optional<QString> takeLatestLine();

private:
    QMutex m_mutex;
    QString m_line;
    bool m_changed = false;
};
