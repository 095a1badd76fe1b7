#pragma once

#include "runner/ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A child run to its end as the app runs one (start, read, wait), with all it
// printed kept: for tests, which look at short outputs whole.
namespace RunToEnd {

struct Result
{
    bool started = false;
    QByteArray output;
    // Why the child could not be started, as the app words it.
    QString error;
};

Result run(const QStringList &argv, ChildProcess::ErrorStream errors,
           const std::optional<QStringList> &environment = std::nullopt);

} // namespace RunToEnd
