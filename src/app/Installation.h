#pragma once

#include <QString>
#include <memory>

struct SetupServices;

// Where the app finds the server program it sets up and what was installed
// with it. The app's own is fixed when it is built and read from nothing a
// user can change; the test app and the tests make others from it, and hand
// them to TarnwickSetup in its place.
struct Installation
{
    // The installed server program's folder.
    QString programDirectory;
    // The launcher polkit knows by this absolute path, fixed from the install
    // prefix; a build tree never installs there.
    QString launcher;
    // The run keeper, which starts each run's command.
    QString keeper;
    // The catalogue of forms.
    QString catalogue;
    // The folder of the app's own translations.
    QString translations;

    // What this build installs, the only reader of the paths fixed at build
    // time. The files installed with the app are found relative to its
    // executable only, so that nothing a user can write shadows them; the
    // build tree mirrors the installed layout, so it finds its own there.
    static Installation ofThisBuild();

    // What the windows run things with: the server program in
    // programDirectory, this platform's elevation (through launcher when only
    // root can have put it there), the keeper, and a gate for all the runs.
    std::shared_ptr<const SetupServices> services() const;
};
