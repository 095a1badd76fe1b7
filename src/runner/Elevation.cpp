#include "runner/Elevation.h"

#include "runner/InstalledLauncher.h"
#include "runner/OsascriptElevation.h"
#include "runner/PkexecElevation.h"

#include <QLoggingCategory>

namespace {

// Says which way the management script will be run, for an administrator
// wondering why the password dialog reads as it does.
Q_LOGGING_CATEGORY(elevationLog, "tarnwick.elevation", QtWarningMsg)

} // namespace

Elevation::~Elevation() = default;

std::optional<RunOutcome::Ending> Elevation::refusal(int, QStringView) const
{
    return std::nullopt;
}

std::shared_ptr<const Elevation>
Elevation::platformDefault([[maybe_unused]] const QString &launcher)
{
#ifdef Q_OS_MACOS
    return std::make_shared<OsascriptElevation>();
#else
    const std::optional<QString> trusted = InstalledLauncher::ifTrusted(launcher);
    if (trusted)
        qCInfo(elevationLog, "pkexec runs the installed launcher %s", qUtf8Printable(launcher));
    else
        qCInfo(elevationLog, "no trusted launcher at %s: pkexec runs the command line itself",
               qUtf8Printable(launcher));
    return std::make_shared<PkexecElevation>(trusted);
#endif
}
