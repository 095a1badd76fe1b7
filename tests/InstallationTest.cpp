#include "app/Installation.h"

#include "form/SetupServices.h"
#include "runner/PkexecElevation.h"
#include "runner/RunGate.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class InstallationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheFilesBesideTheExecutable();
    void servicesRunTheProgramThroughTheKeeper();
};

namespace {

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

void InstallationTest::findsTheFilesBesideTheExecutable()
{
    // The test lies in tests/, beside bin/, in a build tree that mirrors the
    // installed layout: it finds the build tree's files as the app does.
    const Installation installation = Installation::ofThisBuild();
    QVERIFY2(QFileInfo(installation.keeper).isExecutable(), qPrintable(installation.keeper));
    QCOMPARE(canonical(installation.keeper), canonical(QStringLiteral(TARNWICK_BUILT_KEEPER)));
    const QString data = QStringLiteral(TARNWICK_BUILT_DATA);
    QVERIFY2(QFileInfo(installation.catalogue).isFile(), qPrintable(installation.catalogue));
    QCOMPARE(canonical(installation.catalogue), canonical(data + u"/actions.json"_s));
    QCOMPARE(canonical(installation.translations), canonical(data + u"/translations"_s));
    QVERIFY(QFileInfo::exists(installation.translations + u"/tarnwick-setup_de.qm"_s));
}

void InstallationTest::servicesRunTheProgramThroughTheKeeper()
{
    Installation installation = Installation::ofThisBuild();
    installation.programDirectory = u"/opt/tarnwick 'x' é"_s;
    // As in a build tree, which never installs to the launcher's path.
    installation.launcher = u"/nonexistent/tarnwick-setup-launcher"_s;
    const auto services = installation.services();
    QCOMPARE(services->program.directory(), installation.programDirectory);
    QCOMPARE(services->keeper, installation.keeper);
    const QString request = u"/tmp/A B/request.json"_s;
    QCOMPARE(services->elevation->command(services->program.node(),
                                          services->program.manageScript(), request),
             PkexecElevation().command(services->program.node(), services->program.manageScript(),
                                       request));

    // Each set of services has a gate of its own: closing one app's stops
    // no other's runs.
    QVERIFY(services->gate);
    installation.services()->gate->close();
    QVERIFY(services->gate->pass([] {}));
}

QTEST_GUILESS_MAIN(InstallationTest)
#include "InstallationTest.moc"
