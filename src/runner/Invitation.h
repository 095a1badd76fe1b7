#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Finds the personal invitation in a run's output: the first non-empty line
// that begins with "Tarnwick invite ", returned whole and untrimmed.
namespace Invitation {

struct Found
{
    // Where the line starts in the text.
    qsizetype start = 0;
    QString line;
};

std::optional<Found> locate(QStringView text);

} // namespace Invitation
