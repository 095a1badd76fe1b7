/*
 * Both methods hold the one mutex, so the line and its changed flag always move together between
 * threads.
 */
#include "runner/RunProgress.h"

void RunProgress::setLatestLine(const QString &line)
{
    const QMutexLocker locker(&m_mutex);
    // An unchanged line leaves the flag alone, so the window gets nothing new.
    if (line == m_line)
        return;
    m_line = line;
    m_changed = true;
}

std::optional<QString> RunProgress::takeLatestLine()
{
    const QMutexLocker locker(&m_mutex);
    if (!m_changed)
        return std::nullopt;
    m_changed = false;
    return m_line;
}
