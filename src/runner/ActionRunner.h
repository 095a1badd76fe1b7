#pragma once

#include "runner/Elevation.h"
#include "runner/KeeperHandshake.h"
#include "runner/RunOutcome.h"
#include "runner/ServerProgram.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QMap>
#include <QString>

class ChildProcess;
class RequestFolder;
class RunGate;
class RunProgress;

// Carries out one action: writes the request into a private folder of its
// own, has the run keeper start the management script on it with
// administrator rights, and gives back the text for the result box with how
// the run ended. Every failure becomes that text too.
//
// The command runs in the keeper's process, not in the app's, so it runs to
// its end whatever becomes of the app; the keeper removes the request folder
// once the command has ended. The folder is made, written and (on a failure
// before the keeper takes it over) removed through descriptors only, so a
// folder swapped in under its name by someone else is never followed.
class ActionRunner
{
    Q_DECLARE_TR_FUNCTIONS(ActionRunner)

public:
    // The most of a run's output that is kept as text; the rest is read,
    // dropped and counted.
    static constexpr qsizetype outputLimit = KeeperHandshake::outputLimit;

    static QJsonObject request(const QString &action, const QMap<QString, QString> &values);

    // Blocks until the command has ended and its output is in, authentication
    // included; call it off the GUI thread. keeper is the run keeper's
    // executable; the request folder is made in temporaryDirectory while the
    // gate lets runs start. progress, when given, hears of the latest line
    // printed while the output comes in.
    static RunOutcome run(const QJsonObject &request, const ServerProgram &program,
                          const Elevation &elevation, const QString &keeper,
                          const QString &temporaryDirectory, RunGate &gate,
                          RunProgress *progress = nullptr);

private:
    // Reads what the keeper passes on, then how the command ended.
    static RunOutcome seeThrough(ChildProcess &keeper, int reportPipe, RequestFolder &folder,
                                 const Elevation &elevation, const QString &commandName,
                                 RunProgress *progress);
};
