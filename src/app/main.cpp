/*
 * Starts the app: signal handling, this build's installation and services, one window, then the
 * event loop until it exits.
 */
#include "app/Installation.h"
#include "app/QuitOnSignals.h"
#include "app/TarnwickSetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QuitOnSignals quitOnSignals;
    const Installation installation = Installation::ofThisBuild();
    TarnwickSetup setup(installation, installation.services());
    setup.openWindow();
    return application.exec();
}
