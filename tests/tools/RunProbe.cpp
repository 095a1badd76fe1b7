// Not a test by itself: the administrator authentication test starts it as an
// unprivileged administrator, and ActionRunnerTest as an app it can stop. It
// makes one run of the runner through the real pkexec (the command line, as a
// build tree runs it) or, given "plain", the unprivileged command line, and
// the given run keeper, with request folders in TMPDIR, and prints what the
// result box would show, and on the error stream, after "status: ", the
// sentence the window's status line would end with. Arguments: the keeper,
// the program folder, the action, and optionally "plain".
#include "UnprivilegedElevation.h"
#include "form/SetupView.h"
#include "runner/ActionRunner.h"
#include "runner/PkexecElevation.h"
#include "runner/RunGate.h"
#include "runner/ServerProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool plain = arguments.size() == 5 && arguments.at(4) == QStringLiteral("plain");
    if (arguments.size() != 4 && !plain) {
        std::fputs("usage: tarnwick-run-probe KEEPER PROGRAM ACTION [plain]\n", stderr);
        return 2;
    }
    RunGate gate;
    const PkexecElevation pkexec;
    const UnprivilegedElevation unprivileged;
    const Elevation &elevation = plain ? static_cast<const Elevation &>(unprivileged) : pkexec;
    QElapsedTimer clock;
    clock.start();
    const RunOutcome outcome = ActionRunner::run(
        ActionRunner::request(arguments.at(3), {{QStringLiteral("note"), QStringLiteral("probe")}}),
        ServerProgram(arguments.at(2)), elevation, arguments.at(1), QDir::tempPath(), gate);
    std::fputs(outcome.text.toUtf8().constData(), stdout);
    const QString status = SetupView::endingText(outcome, clock.elapsed());
    std::fprintf(stderr, "status: %s\n", status.toUtf8().constData());
    return 0;
}
