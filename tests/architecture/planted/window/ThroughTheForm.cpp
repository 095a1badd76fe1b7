// Not built with the app: the window's library must refuse to compile this,
// a window that includes only the form state's header and runs the server
// program itself, past the form state. The include check lets it pass.
#include "form/SetupView.h"

QString plantedRun()
{
    const ServerProgram program(QStringLiteral("/nonexistent"));
    const auto elevation = Elevation::platformDefault(QStringLiteral("/nonexistent/launcher"));
    RunGate gate;
    gate.pass([] {});
    return elevation->command(program.node(), program.manageScript(), QString()).join(u' ');
}
