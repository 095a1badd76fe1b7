/*
 * Fills an Installation from paths fixed at build time and the executable's own folder, and makes
 * from it the services the windows run things with.
 */
#include "app/Installation.h"

#include "InstalledProgram.h"
#include "form/SetupServices.h"
#include "runner/Elevation.h"
#include "runner/RunGate.h"
#include "runner/ServerProgram.h"

#include <QCoreApplication>

Installation Installation::ofThisBuild()
{
    const QString here = QCoreApplication::applicationDirPath();
#ifdef Q_OS_MACOS
    const QString data = here + QStringLiteral("/../Resources");
#else
    const QString data = here + QStringLiteral("/../share/tarnwick-setup");
#endif
    // The keeper's path is relative to the executable's folder.
    return {QString::fromUtf8(TARNWICK_PROGRAM_DIR_UTF8),
            QString::fromUtf8(TARNWICK_LAUNCHER_PATH_UTF8),
            here + u'/' + QString::fromUtf8(TARNWICK_KEEPER_FROM_APP_UTF8),
            data + QStringLiteral("/actions.json"), data + QStringLiteral("/translations")};
}

std::shared_ptr<const SetupServices> Installation::services() const
{
    // Each call builds a new SetupServices, with a RunGate of its own.
    return std::make_shared<const SetupServices>(
        SetupServices{ServerProgram(programDirectory), Elevation::platformDefault(launcher), keeper,
                      std::make_shared<RunGate>()});
}
