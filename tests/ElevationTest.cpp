/*
 * Checks the privileged command lines built by OsascriptElevation and PkexecElevation (with or
 * without a launcher), the choice made by Elevation::platformDefault, and how refusal() reads exit
 * statuses. Command lists are compared word for word. The osascript line is also rebuilt with
 * AppleScript's quoting and run under /bin/sh against a FakeProgram, whose recordings show the
 * arguments and environment it received. LaunchCommand's words are checked against pkexec's direct
 * command. refusal(status, output) must map only the tool's own messages to an Ending and treat
 * everything else as the script having run.
 */
#include "FakeProgram.h"
#include "LaunchCommand.h"
#include "RunToEnd.h"
#include "runner/ChildProcess.h"
#include "runner/OsascriptElevation.h"
#include "runner/PkexecElevation.h"
#include "runner/ServerProgram.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class ElevationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void osascriptScriptIsExact();
    void commandKeepsEachPathOneWord_data();
    void commandKeepsEachPathOneWord();
    void osascriptShellLineKeepsEachPathOneWord();
    void launcherRunsWhatPkexecWouldRun_data();
    void launcherRunsWhatPkexecWouldRun();
    void platformDefaultTakesOnlyTrustedLauncher_data();
    void platformDefaultTakesOnlyTrustedLauncher();
    void tellsWhenItRanNothing_data();
    void tellsWhenItRanNothing();
};

void ElevationTest::osascriptScriptIsExact()
{
    QFile golden(QStringLiteral(TARNWICK_TEST_DATA) + u"/elevation.applescript"_s);
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString script = OsascriptElevation::script();
    QCOMPARE(script, QString::fromUtf8(golden.readAll()));
    // The size, the two newlines and the missing final newline pin the script to exactly three
    // lines, so a change to the golden file alone also fails.
    QCOMPARE(script.size(), 243);
    QCOMPARE(script.count(u'\n'), 2);
    QVERIFY(!script.endsWith(u'\n'));
}

void ElevationTest::commandKeepsEachPathOneWord_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("installed") << u"/Library/Application Support/Tarnwick/Program"_s;
    // The rows are a path with spaces, a path full of shell metacharacters, and an empty program
    // path, which turns node into "/node".
    QTest::newRow("shell characters") << u"/opt/it's \"here\" $HOME `id`; rm -rf x \u00e9"_s;
    QTest::newRow("empty") << QString();
}

void ElevationTest::commandKeepsEachPathOneWord()
{
    QFETCH(QString, program);
    const QString node = program + u"/node"_s;
    const QString script = program + u"/desktop/manage.mjs"_s;
    const QString request = u"/tmp/A B/request.json"_s;

    // osascript gets the three paths as separate items after the script; they are never spliced
    // into the script text.
    QCOMPARE(OsascriptElevation().command(node, script, request),
             (QStringList{u"/usr/bin/osascript"_s, u"-e"_s, OsascriptElevation::script(), node,
                          script, request}));
    // pkexec runs env -i with a fixed PATH and LANG, so the script sees only those two variables
    // whatever the caller's environment holds.
    QCOMPARE(PkexecElevation().command(node, script, request),
             (QStringList{u"/usr/bin/pkexec"_s, u"--disable-internal-agent"_s, u"/usr/bin/env"_s,
                          u"-i"_s, u"PATH=/usr/bin:/bin"_s, u"LANG=en_US.UTF-8"_s, node, script,
                          request}));
    // The launcher has the program's paths built in: pkexec gets the request alone.
    const QString launcher = program + u"/libexec/tarnwick-setup/tarnwick-setup-launcher"_s;
    QCOMPARE(PkexecElevation(launcher).command(node, script, request),
             (QStringList{u"/usr/bin/pkexec"_s, u"--disable-internal-agent"_s, launcher, request}));
}

namespace {

// What "do shell script" runs for the elevation script and its items, built
// as AppleScript does: "quoted form of" wraps a text in single quotes and
// writes each single quote inside as '\''.
QString shellLineOf(const QString &script, const QStringList &items)
{
    // The expression accepts only a script of exactly this shape; group 1 is the literal shell
    // text before the first quoted item.
    static const QRegularExpression expression(QStringLiteral(
        R"re(do shell script "([^"]*)" & quoted form of \(item 1 of argv\) & " " & )re"
        R"re(quoted form of \(item 2 of argv\) & " " & quoted form of \(item 3 of argv\) )re"
        R"re(with administrator privileges)re"));
    const QRegularExpressionMatch match = expression.match(script);
    // An empty result signals a mismatch, and the caller reports it together with the script text.
    if (!match.hasMatch() || items.size() != 3)
        return {};
    QStringList quoted;
    // item is taken by value so replace can change it; for example it's becomes 'it'\''s'.
    for (QString item : items)
        quoted.append(u'\'' + item.replace(u"'"_s, u"'\\''"_s) + u'\'');
    // The items are joined with single spaces to match the " " placed between them in the script.
    return match.captured(1) + quoted.join(u' ');
}

} // namespace

void ElevationTest::osascriptShellLineKeepsEachPathOneWord()
{
    // The fake program's folder holds quotes, blanks, $, backquotes, a
    // semicolon and non-ASCII; so does the request's folder.
    FakeProgram program;
    QVERIFY(program.isValid());
    // QTemporaryDir replaces the trailing XXXXXX with random characters.
    QTemporaryDir folder(QDir::tempPath() + u"/req 'a' \"$b\" `c`; d \u00e9 XXXXXX"_s);
    QVERIFY(folder.isValid());
    const QString request = folder.filePath(u"request.json"_s);
    QVERIFY(QFile(request).open(QIODevice::WriteOnly));
    const ServerProgram server(program.directory());

    const QStringList command =
        OsascriptElevation().command(server.node(), server.manageScript(), request);
    QCOMPARE(command.size(), 6);
    // Items 3 to 5 of the command are the argv that osascript hands to the script.
    const QString line = shellLineOf(command.at(2), command.mid(3));
    QVERIFY2(!line.isEmpty(), qPrintable(command.at(2)));
    const RunToEnd::Result shell =
        RunToEnd::run({u"/bin/sh"_s, u"-c"_s, line}, ChildProcess::ErrorStream::SameAsOutput);
    QVERIFY(shell.started);
    // The whole output of the rebuilt shell line must be "done\n".
    QCOMPARE(shell.output, QByteArray("done\n"));

    // The recorded arguments show that each path reached the program as one word despite the
    // quotes, blanks and substitutions in it.
    QCOMPARE(program.recordedArguments(u"manage.mjs"_s),
             (QStringList{server.node(), server.manageScript(), request}));
    // The program saw only these two variables, the same environment the pkexec form sets with env
    // -i.
    QCOMPARE(program.recordedEnvironment(u"manage.mjs"_s),
             (QStringList{u"PATH=/usr/bin:/bin"_s, u"LANG=en_US.UTF-8"_s}));
}

void ElevationTest::launcherRunsWhatPkexecWouldRun_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("request");

    QTest::newRow("installed") << u"/Library/Application Support/Tarnwick/Program"_s
                               << u"/tmp/8C1F0E2A-5B4D-4E8F-9A1B-2C3D4E5F6071/request.json"_s;
    QTest::newRow("shell characters")
        << u"/opt/it's \"here\" $HOME `id`; \u00e9"_s << u"/tmp/A B/$x `y`/request.json"_s;
}

void ElevationTest::launcherRunsWhatPkexecWouldRun()
{
    // Installed or not, the script must run on the same words in the same
    // environment; only who spells them out differs.
    QFETCH(QString, program);
    QFETCH(QString, request);
    const ServerProgram server(program);

    // LaunchCommand is built from the program folder and the request; words() gives the argv it
    // would run.
    const LaunchCommand launched(program.toStdString(), {request.toStdString()});
    QVERIFY(launched.isValid());
    QStringList words;
    for (const std::string &word : launched.words())
        words.append(QString::fromStdString(word));

    const QStringList direct =
        PkexecElevation().command(server.node(), server.manageScript(), request);
    QCOMPARE(direct.first(2), (QStringList{u"/usr/bin/pkexec"_s, u"--disable-internal-agent"_s}));
    // The launcher's words must equal what pkexec would run directly, minus pkexec's own two
    // words.
    QCOMPARE(words, direct.mid(2));
}

void ElevationTest::platformDefaultTakesOnlyTrustedLauncher_data()
{
    QTest::addColumn<QString>("launcher");
    // The launcher pkexec is to run, or none for the whole command line.
    QTest::addColumn<QString>("taken");

    // As in a build tree, which never installs to the prefix the launcher's
    // path is fixed from.
    QTest::newRow("none there") << u"/nonexistent/tarnwick-setup-launcher"_s << QString();
    // An existing file owned by root, in a folder owned by root, is accepted as the launcher; the
    // missing path falls back to the whole command line.
    QTest::newRow("root's, in root's folder") << u"/usr/bin/env"_s << u"/usr/bin/env"_s;
}

void ElevationTest::platformDefaultTakesOnlyTrustedLauncher()
{
    QFETCH(QString, launcher);
    QFETCH(QString, taken);
    const auto elevation = Elevation::platformDefault(launcher);
    // Both rows expect the pkexec kind.
    QVERIFY(dynamic_cast<const PkexecElevation *>(elevation.get()));
    const QString node = u"/opt/program/node"_s;
    const QString script = u"/opt/program/desktop/manage.mjs"_s;
    const QString request = u"/tmp/A B/request.json"_s;
    // An empty taken value means building with no launcher.
    QCOMPARE(elevation->command(node, script, request),
             PkexecElevation(taken.isEmpty() ? std::nullopt : std::optional(taken))
                 .command(node, script, request));
}

// Registers the optional Ending so QTest can carry it in a data column.
Q_DECLARE_METATYPE(std::optional<RunOutcome::Ending>)

void ElevationTest::tellsWhenItRanNothing_data()
{
    QTest::addColumn<QString>("elevation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<std::optional<RunOutcome::Ending>>("ending");

    using Ending = RunOutcome::Ending;
    // An empty optional means the script ran, so refusal() must return nothing.
    const std::optional<Ending> ran;
    // pkexec's own words, as it prints them.
    QTest::newRow("pkexec: dialog dismissed")
        << u"pkexec"_s << 126 << u"Error executing command as another user: Request dismissed\n"_s
        << std::optional(Ending::AuthenticationCancelled);
    QTest::newRow("pkexec: no agent")
        << u"pkexec"_s << 127
        << u"Error executing command as another user: No authentication agent found.\n"_s
        << std::optional(Ending::NoAuthenticationAgent);
    // Status 127 occurs here and in the no-agent row, so the message, not the status alone,
    // decides which Ending applies.
    QTest::newRow("pkexec: wrong password")
        << u"pkexec"_s << 127
        << u"Error executing command as another user: Not authorized\n\nThis incident has been "
           u"reported.\n"_s
        << std::optional(Ending::AuthenticationRefused);
    // The launcher's refusal counts only when a launcher is configured; the same text without one,
    // further down, belongs to the script.
    QTest::newRow("launcher refused")
        << u"pkexec launcher"_s << 2
        << u"tarnwick-setup-launcher: refused the request file \"/tmp/x/request.json\": it is a "
           u"link\n"_s
        << std::optional(Ending::LauncherRefused);
    // The same status from the script itself is the script's.
    QTest::newRow("pkexec: script exits 126 with its own words")
        << u"pkexec"_s << 126 << u"manage.mjs: cannot execute\n"_s << ran;
    QTest::newRow("pkexec: script exits 126 saying nothing")
        << u"pkexec"_s << 126 << QString() << ran;
    QTest::newRow("pkexec: script exits 127 with its own words")
        << u"pkexec"_s << 127 << u"node: not found\n"_s << ran;
    QTest::newRow("without a launcher, status 2 is the script's")
        << u"pkexec"_s << 2
        << u"tarnwick-setup-launcher: refused the request file \"/tmp/x/request.json\": it is a "
           u"link\n"_s
        << ran;
    QTest::newRow("launcher: the script's own status 2")
        << u"pkexec launcher"_s << 2 << u"usage: manage.mjs REQUEST\n"_s << ran;
    // -128 is AppleScript's user-cancelled error; the same status 1 with any other error is the
    // script's failure.
    QTest::newRow("osascript: dialog dismissed")
        << u"osascript"_s << 1 << u"0:112: execution error: User canceled. (-128)\n"_s
        << std::optional(Ending::AuthenticationCancelled);
    QTest::newRow("osascript: the script failed")
        << u"osascript"_s << 1 << u"0:112: execution error: boom (1)\n"_s << ran;
}

void ElevationTest::tellsWhenItRanNothing()
{
    QFETCH(QString, elevation);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(std::optional<RunOutcome::Ending>, ending);
    std::unique_ptr<Elevation> made;
    // The column chooses the elevation; any launcher path serves, since only the presence of a
    // launcher affects refusal().
    if (elevation == u"osascript")
        made = std::make_unique<OsascriptElevation>();
    else if (elevation == u"pkexec launcher")
        made = std::make_unique<PkexecElevation>(u"/usr/libexec/tarnwick-setup/launcher"_s);
    else
        made = std::make_unique<PkexecElevation>();
    QCOMPARE(made->refusal(status, output), ending);
}

QTEST_GUILESS_MAIN(ElevationTest)
#include "ElevationTest.moc"
