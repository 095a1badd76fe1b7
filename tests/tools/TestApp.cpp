// The app as src/app/main.cpp makes it, for the outside-in suites that run
// the whole program on a real display server. It runs against the server
// program folder on its command line instead of the one fixed when the app
// is built, and, when one is given, another catalogue; everything else is
// this build's installation, as the app finds it.
#include "app/Installation.h"
#include "app/QuitOnSignals.h"
#include "app/TarnwickSetup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2 && arguments.size() != 3) {
        std::fputs("usage: tarnwick-test-app PROGRAM_FOLDER [CATALOGUE]\n", stderr);
        return 2;
    }
    const QuitOnSignals quitOnSignals;
    Installation installation = Installation::ofThisBuild();
    installation.programDirectory = arguments.at(1);
    if (arguments.size() == 3)
        installation.catalogue = arguments.at(2);
    TarnwickSetup setup(installation, installation.services());
    setup.openWindow();
    return application.exec();
}
