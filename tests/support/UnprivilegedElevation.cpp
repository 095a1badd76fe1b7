#include "UnprivilegedElevation.h"

#include "runner/PkexecElevation.h"

QStringList UnprivilegedElevation::command(const QString &node, const QString &script,
                                           const QString &request) const
{
    // What pkexec would run as root, run here as whoever runs the test.
    return PkexecElevation::commandAsRoot(node, script, request);
}
