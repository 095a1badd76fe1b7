#include "runner/PkexecElevation.h"

#include "runner/LauncherContract.h"
#include "runner/ServerContract.h"

#include <utility>

PkexecElevation::PkexecElevation(std::optional<QString> launcher) : m_launcher(std::move(launcher))
{}

QStringList PkexecElevation::command(const QString &node, const QString &script,
                                     const QString &request) const
{
    // The internal text agent would wait for a password on a terminal the
    // app does not have; env -i gives the script the same bare environment
    // on every platform (the launcher runs env the same way).
    if (m_launcher) {
        return {QStringLiteral("/usr/bin/pkexec"), QStringLiteral("--disable-internal-agent"),
                *m_launcher, request};
    }
    return QStringList{QStringLiteral("/usr/bin/pkexec"),
                       QStringLiteral("--disable-internal-agent")} +
           commandAsRoot(node, script, request);
}

QStringList PkexecElevation::commandAsRoot(const QString &node, const QString &script,
                                           const QString &request)
{
    QStringList words;
    for (const char *word : ServerContract::bareEnvironment)
        words.append(QString::fromLatin1(word));
    return words + QStringList{node, script, request};
}

std::optional<RunOutcome::Ending> PkexecElevation::refusal(int exitStatus, QStringView output) const
{
    // pkexec's own exit statuses: 126 when the password dialog was
    // dismissed, 127 when it ran nothing for another reason; it states which.
    // A command may exit with these itself, so only pkexec's words count.
    if (exitStatus == 126 &&
        output.contains(u"Error executing command as another user: Request dismissed"))
        return RunOutcome::Ending::AuthenticationCancelled;
    if (exitStatus == 127 &&
        output.contains(u"Error executing command as another user: No authentication agent found"))
        return RunOutcome::Ending::NoAuthenticationAgent;
    if (exitStatus == 127 &&
        output.contains(u"Error executing command as another user: Not authorized"))
        return RunOutcome::Ending::AuthenticationRefused;
    if (m_launcher && exitStatus == LauncherContract::refusedExit &&
        output.startsWith(QString::fromLatin1(LauncherContract::name) +
                          QLatin1StringView(LauncherContract::refused)))
        return RunOutcome::Ending::LauncherRefused;
    return std::nullopt;
}
