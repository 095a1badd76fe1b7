#pragma once

#include "runner/RunOutcome.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>

// Turns "run the management script on this request" into the command line
// that does so with administrator rights on this platform. The first word is
// the executable; every path is one word, so no path ever needs quoting.
class Elevation
{
public:
    virtual ~Elevation();

    virtual QStringList command(const QString &node, const QString &script,
                                const QString &request) const = 0;

    // How the elevation itself tells that it ran nothing, read from the
    // exit status and the output of a command that ended; nothing when the
    // command ran, as far as can be told.
    virtual std::optional<RunOutcome::Ending> refusal(int exitStatus, QStringView output) const;

    // The elevation this build was made for: osascript on macOS, pkexec
    // elsewhere, through the installed launcher at launcher when only root
    // can have put it there.
    static std::shared_ptr<const Elevation> platformDefault(const QString &launcher);
};
