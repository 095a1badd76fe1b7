/*
 * Builds test services from the given program folder, an unprivileged elevation, the tests' keeper
 * and a new RunGate, with a fresh set on each call.
 */
#include "TestServices.h"

#include "UnprivilegedElevation.h"

std::shared_ptr<SetupServices> TestServices::forProgram(const QString &directory)
{
    return std::make_shared<SetupServices>(
        SetupServices{ServerProgram(directory), std::make_shared<UnprivilegedElevation>(),
                      QStringLiteral(TARNWICK_TEST_KEEPER), std::make_shared<RunGate>()});
}

std::shared_ptr<SetupServices> TestServices::unused()
{
    return forProgram(QStringLiteral("/nonexistent/tarnwick-program"));
}
