// Compiled into every test: it gives the test the environment it was built
// for before main, where QTEST_MAIN makes the application, so the test runs
// the same whether CTest or a person starts it. The locale is the test's
// own, whatever the desktop's; a widget test runs on the offscreen platform
// unless another is asked for, so it needs no display and a desktop's
// windows never get in its way. Plain "offscreen", as the test presets ask
// for, gets the test's own screen. The test also gets a runtime folder of its
// own, removed as it ends: without one, Qt makes $TMPDIR/runtime-<user> and
// leaves it there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdlib>
#include <unistd.h>

namespace {

// Sets XDG_RUNTIME_DIR to a new folder, which the test program removes as it
// ends, and only the test program: a child forked from it that ends through
// exit() must not take it away.
void makeRuntimeFolder()
{
    // A person showing a widget test on a Wayland desktop needs the
    // desktop's own folder, where its compositor listens.
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(u"wayland"))
        return;
    // QTemporaryDir makes it 0700, as Qt wants a runtime folder.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tarnwick-test-runtime-XXXXXX"));
    if (QDir::tempPath().isEmpty() || !folder.isValid()) {
        qWarning("cannot make a runtime folder in \"%s\": %s", qPrintable(QDir::tempPath()),
                 qPrintable(folder.errorString()));
        return;
    }
    folder.setAutoRemove(false);
    static const QString path = folder.path();
    static const pid_t owner = getpid();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    std::atexit([] {
        if (getpid() == owner)
            QDir(path).removeRecursively();
    });
}

const bool prepared = [] {
    makeRuntimeFolder();
    qputenv("LANG", QByteArrayLiteral(TARNWICK_TEST_LOCALE));
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        qunsetenv(variable);
#ifdef TARNWICK_TEST_GUI
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
#ifdef TARNWICK_TEST_SCREEN
        qputenv("QT_QPA_PLATFORM",
                QByteArrayLiteral("offscreen:configfile=") + QByteArray(TARNWICK_TEST_SCREEN));
#else
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
#endif
    }
#endif
    return true;
}();

} // namespace
