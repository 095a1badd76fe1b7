/*
 * Tests of ActionRunner::run, which writes a JSON request into a private folder under a temporary
 * folder, starts the manage script through an elevation and a keeper, and hands back what it
 * printed with how it ended. Each test sets a shell script as the fake program's manage script,
 * runs a request, then checks the RunOutcome and what the fake program recorded: request file,
 * arguments, environment and stray descriptors. init builds a fresh FakeProgram and TestFolder for
 * every test, and cleanup waits for leftover processes before removing them. Tests that must act
 * while a run is under way start it on another thread and steer the script with
 * holdManageScript/release or marker files in the program's desktop folder. A few start the run
 * probe as a separate process instead.
 */
#include "runner/ActionRunner.h"

#include "FakeProgram.h"
#include "Processes.h"
#include "RequestFolders.h"
#include "ScopedVariable.h"
#include "TestFolder.h"
#include "Umask.h"
#include "UnprivilegedElevation.h"
#include "runner/Invitation.h"
#include "runner/KeeperHandshake.h"
#include "runner/RunGate.h"
#include "runner/RunProgress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Qt Test fixture whose private slots are the test cases; members with a _data twin run once per
// row that the twin adds.
class ActionRunnerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesRequestExactly_data();
    void writesRequestExactly();
    void runsInPrivateFolderRemovedAfterwards();
    void passesEachPathAsOneWord();
    void givesScriptBareEnvironment();
    void capturesOutput_data();
    void capturesOutput();
    void reportsHowTheCommandEnded_data();
    void reportsHowTheCommandEnded();
    void tellsTheLatestLineAsItComes();
    void keepsAtMostTheLimitOfOutput_data();
    void keepsAtMostTheLimitOfOutput();
    void handsBackOnceEndedOutputIsQuiet();
    void lastsAsLongAsTheCommand();
    void handsBackWithinBoundWhileWriterLingers();
    void commandNeverWaitsOnStoppedApp();
    void keeperSignals_data();
    void keeperSignals();
    void commandGetsOnlyStandardDescriptors();
    void keepsRequestPrivateWhateverTheUmask_data();
    void keepsRequestPrivateWhateverTheUmask();
    void cleanUpNeverFollowsSwappedLink();
    void reportsLaunchFailure_data();
    void reportsLaunchFailure();
    void reportsMissingTemporaryFolder();
    void namesTemporaryFolderWhoseNameIsNoText();
    void reportsUnusableTemporaryFolder_data();
    void reportsUnusableTemporaryFolder();
    void reportsFullTemporaryFolder();
    void refusesExposedTemporaryFolder_data();
    void refusesExposedTemporaryFolder();
    void refusesOnceGateIsClosed();

private:
    QString run(const QJsonObject &request);
    RunOutcome runOutcome(const QJsonObject &request);
    // The defaults are the ones runOutcome uses, so a call with only a folder differs from run in
    // the folder alone.
    QString runIn(const QString &temporary, const Elevation &elevation = UnprivilegedElevation(),
                  const QString &keeper = QStringLiteral(TARNWICK_TEST_KEEPER));

    // The fake server program: its manage script is what each test sets, and its recordings are
    // what the checks read.
    std::unique_ptr<FakeProgram> m_program;
    // The default temporary folder; most tests end by checking it holds no entries, which shows
    // the run removed its request folder.
    std::unique_ptr<TestFolder> m_folder;
};

namespace {

using Values = QMap<QString, QString>;

// Reaches for a program that is not there, as on a machine without polkit.
class MissingElevation final : public Elevation
{
public:
    // Names a program path that does not exist, so the start fails with "No such file or
    // directory", the text reportsLaunchFailure expects.
    QStringList command(const QString &node, const QString &script,
                        const QString &request) const override
    {
        return {u"/nonexistent/pkexec"_s, node, script, request};
    }
};

// The run keeper of the one run under way in temporary, or 0.
pid_t keeperIn(const QString &temporary)
{
    // The keeper names its request folder in temporary, so it is among the processes mentioning
    // it; /proc/<pid>/cmdline separates words with NUL bytes, and the first word is the program
    // that was started.
    for (const qint64 pid : Processes::mentioning(temporary)) {
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(pid));
        if (commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().split('\0').constFirst() == TARNWICK_TEST_KEEPER) {
            return pid_t(pid);
        }
    }
    // The value 0 is never a real pid here, so callers check for a positive result.
    return 0;
}

} // namespace

void ActionRunnerTest::init()
{
    // Fresh for every test, so recordings and scripts from one test never reach the next.
    m_program = std::make_unique<FakeProgram>();
    QVERIFY(m_program->isValid());
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
}

void ActionRunnerTest::cleanup()
{
    // Each waits for what still runs from it: scripts, and keepers, which
    // name their request folders in the temporary folder.
    m_program.reset();
    // Passes only when the wait yields an empty list of pids; the folder is removed only after
    // that, so no keeper is left holding a request folder inside it.
    QCOMPARE(Processes::awaitNoneMentioning(m_folder->path()), QList<qint64>{});
    m_folder.reset();
}

QString ActionRunnerTest::run(const QJsonObject &request)
{
    // For tests that care only about the printed text, not the ending, exit code or left-out
    // bytes.
    return runOutcome(request).text;
}

RunOutcome ActionRunnerTest::runOutcome(const QJsonObject &request)
{
    // A gate that is never closed, so the run always goes ahead; refusesOnceGateIsClosed covers a
    // closed one.
    RunGate gate;
    return ActionRunner::run(request, ServerProgram(m_program->directory()),
                             UnprivilegedElevation(), QStringLiteral(TARNWICK_TEST_KEEPER),
                             m_folder->path(), gate);
}

QString ActionRunnerTest::runIn(const QString &temporary, const Elevation &elevation,
                                const QString &keeper)
{
    RunGate gate;
    // Always the status action with no values; the folder, elevation and keeper are what vary.
    return ActionRunner::run(ActionRunner::request(u"status"_s, {}),
                             ServerProgram(m_program->directory()), elevation, keeper, temporary,
                             gate)
        .text;
}

void ActionRunnerTest::writesRequestExactly_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Values>("values");

    QTest::newRow("no values") << u"status"_s << Values{};
    // Quotes, a backslash, characters beyond the BMP, CR LF, a tab, an empty value and a quoted
    // key must each come back equal after the JSON is parsed.
    QTest::newRow("texts as typed")
        << u"invite-person"_s
        << Values{{u"name"_s, u"Zo\u00eb \"Z\" O'Neil \\ \u2603 \U0001F600"_s},
                  {u"buildings"_s, u"North\nSouth\r\nEast\t"_s},
                  {u"empty"_s, QString()},
                  {u"key with \"quotes\""_s, u"</script>"_s}};
}

void ActionRunnerTest::writesRequestExactly()
{
    QFETCH(QString, action);
    QFETCH(Values, values);

    // The fake script prints "done" unless a test sets another one.
    QCOMPARE(run(ActionRunner::request(action, values)), u"done\n"_s);

    const QByteArray written = m_program->recordedRequest(u"manage.mjs"_s);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(written, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject request = document.object();
    // QJsonObject keeps its keys sorted, so this requires exactly these three keys and no others.
    QCOMPARE(request.keys(), (QStringList{u"action"_s, u"format"_s, u"values"_s}));
    QCOMPARE(request.value(u"action"_s), QJsonValue(action));
    QCOMPARE(request.value(u"format"_s), QJsonValue(u"display"_s));
    QVERIFY(request.value(u"values"_s).isObject());
    const QJsonObject sent = request.value(u"values"_s).toObject();
    // Equal sizes plus the loop's per-key checks mean no value was added, dropped or altered.
    QCOMPARE(sent.size(), values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QCOMPARE(sent.value(it.key()), QJsonValue(it.value()));
    // Compact: no blank or line break outside the strings.
    QVERIFY(!written.contains('\n'));
    // A pretty printer puts a blank after each colon; compact output has none.
    QVERIFY(!written.contains("\": "));
    QVERIFY(written.startsWith('{') && written.endsWith('}'));
}

void ActionRunnerTest::runsInPrivateFolderRemovedAfterwards()
{
    QCOMPARE(run(ActionRunner::request(u"status"_s, {})), u"done\n"_s);

    const QStringList words = m_program->recordedArguments(u"manage.mjs"_s);
    // The script is started as node, script, request path, so the third word is the request file.
    QCOMPARE(words.size(), 3);
    const QString request = words.at(2);
    QVERIFY2(RequestFolders::holdsRequestFile(request, m_folder->path()), qPrintable(request));
    // Named with a fresh UUID, upper case, in its 36-character form.
    static const QRegularExpression uuid(
        u"/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/request\\.json$"_s);
    QVERIFY2(uuid.match(request).hasMatch(), qPrintable(request));
    // The request folder was mode 700 while the script ran.
    QCOMPARE(m_program->recordedRequestFolderMode(u"manage.mjs"_s), u"700"_s);
    // Nothing is left in the temporary folder once run returns.
    QCOMPARE(m_folder->entries(), QStringList{});

    // Each run gets a folder of its own.
    run(ActionRunner::request(u"status"_s, {}));
    // A second run gets another request path, so folders are never reused.
    QVERIFY(m_program->recordedArguments(u"manage.mjs"_s).at(2) != request);
    QCOMPARE(m_folder->entries(), QStringList{});
}

void ActionRunnerTest::passesEachPathAsOneWord()
{
    // The fake program's own folder holds shell characters; so does this
    // temporary folder, and with it the request file's path.
    QTemporaryDir temporary(QDir::tempPath() + u"/tmp 'a' \"$b\" `c`; d \u00e9 XXXXXX"_s);
    QVERIFY(temporary.isValid());
    QCOMPARE(runIn(temporary.path()), u"done\n"_s);
    const QStringList words = m_program->recordedArguments(u"manage.mjs"_s);
    // Exactly three words: any splitting would add some.
    QCOMPARE(words.size(), 3);
    QCOMPARE(words.at(0), m_program->directory() + u"/node"_s);
    QCOMPARE(words.at(1), m_program->directory() + u"/desktop/manage.mjs"_s);
    QVERIFY2(RequestFolders::holdsRequestFile(words.at(2), temporary.path()),
             qPrintable(words.at(2)));
}

void ActionRunnerTest::givesScriptBareEnvironment()
{
    // Set in this process only; the script's recorded environment must hold just these two
    // entries, so nothing is inherited from the app.
    qputenv("TARNWICK_PROBE", "must not leak");
    run(ActionRunner::request(u"status"_s, {}));
    QCOMPARE(m_program->recordedEnvironment(u"manage.mjs"_s),
             (QStringList{u"PATH=/usr/bin:/bin"_s, u"LANG=en_US.UTF-8"_s}));
}

void ActionRunnerTest::capturesOutput_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("result");

    // The ":" command prints nothing, so the text is an empty QString.
    QTest::newRow("nothing printed") << QByteArray(":") << QString();
    QTest::newRow("both streams, in order")
        << QByteArray("echo one; echo two >&2; echo three") << u"one\ntwo\nthree\n"_s;
    // Trailing CR LF and blank lines are kept as printed, not trimmed.
    QTest::newRow("line breaks at the end stay")
        << QByteArray("printf 'x\\r\\n\\n\\n'") << u"x\r\n\n\n"_s;
    // Each ill-formed piece, a lone byte or a cut-off sequence, becomes one U+FFFD, while the
    // complete sequence at the end decodes as printed.
    QTest::newRow("ill-formed bytes")
        << QByteArray("printf 'a\\377b\\342\\202c\\342\\202\\254'") << u"a\uFFFDb\uFFFDc\u20AC"_s;
    QTest::newRow("exits before writing") << QByteArray("exit 3") << QString();
    // The text is the same whatever the exit status.
    QTest::newRow("exit status is not looked at")
        << QByteArray("echo failed; exit 3") << u"failed\n"_s;
    // The background writer prints after the script has ended, and its line still lands in the
    // text.
    QTest::newRow("background writer after exit")
        << QByteArray("(sleep 0.3; echo late) & echo early") << u"early\nlate\n"_s;
    // Deleting the request file from inside the script does not stop the run from ending and
    // removing its folder.
    QTest::newRow("script removes its request")
        << QByteArray("rm -f \"$1\"; echo gone") << u"gone\n"_s;
}

void ActionRunnerTest::capturesOutput()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, result);
    m_program->setManageScript(script);
    QCOMPARE(run(ActionRunner::request(u"status"_s, {})), result);
    // The folder is left empty in every row, including failures and early exits.
    QCOMPARE(m_folder->entries(), QStringList{});
}

void ActionRunnerTest::reportsHowTheCommandEnded_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("code");

    QTest::newRow("status 0") << QByteArray("echo done") << int(RunOutcome::Ending::Exited) << 0;
    QTest::newRow("status 3") << QByteArray("echo failed; exit 3")
                              << int(RunOutcome::Ending::Exited) << 3;
    // The shell signals itself, so the outcome is Signalled with the signal number as its code.
    QTest::newRow("ended by a signal")
        << QByteArray("echo going; kill -TERM $$") << int(RunOutcome::Ending::Signalled) << SIGTERM;
}

void ActionRunnerTest::reportsHowTheCommandEnded()
{
    QFETCH(QByteArray, script);
    QFETCH(int, ending);
    QFETCH(int, code);
    m_program->setManageScript(script);
    const RunOutcome outcome = runOutcome(ActionRunner::request(u"status"_s, {}));
    QCOMPARE(int(outcome.ending), ending);
    QCOMPARE(outcome.code, code);
    // Short output that ends with the command leaves nothing out and drops nothing late.
    QCOMPARE(outcome.bytesLeftOut, 0);
    QVERIFY(!outcome.lateOutputDropped);
}

void ActionRunnerTest::tellsTheLatestLineAsItComes()
{
    // Prints a line, an empty line and a part with no line break, then waits until a "go" file
    // appears or its own folder is gone, and finally ends the line with CR LF.
    m_program->setManageScript(
        "here=$(dirname \"$0\")\n"
        "printf 'first line\\n\\nthen a part'\n"
        "while [ -d \"$here\" ] && [ ! -e \"$here/go\" ]; do sleep 0.05; done\n"
        "printf ' and its end\\r\\n'\n");
    RunProgress progress;
    RunGate gate;
    // Runs on another thread with a RunProgress, so this thread can poll progress while the run
    // waits on the script.
    auto outcome = std::async(std::launch::async, [&] {
        return ActionRunner::run(ActionRunner::request(u"status"_s, {}),
                                 ServerProgram(m_program->directory()), UnprivilegedElevation(),
                                 QStringLiteral(TARNWICK_TEST_KEEPER), m_folder->path(), gate,
                                 &progress);
    });
    // A line still being printed counts; the empty line before it does not.
    std::optional<QString> line;
    // A call that yields nothing leaves a line seen earlier in place, so the retry loop stops at
    // the first line it gets.
    const auto take = [&] {
        if (std::optional<QString> taken = progress.takeLatestLine())
            line = taken;
        return line.has_value();
    };
    QTRY_VERIFY_WITH_TIMEOUT(take(), 10000);
    QCOMPARE(*line, u"then a part"_s);
    // Creating the file releases the waiting script.
    QVERIFY(QFile(m_program->directory() + u"/desktop/go"_s).open(QIODevice::WriteOnly));
    QVERIFY(outcome.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
    QCOMPARE(outcome.get().text, u"first line\n\nthen a part and its end\r\n"_s);
    // After the end, the latest line is the completed one without its CR LF.
    QCOMPARE(progress.takeLatestLine(), std::optional(u"then a part and its end"_s));
}

void ActionRunnerTest::keepsAtMostTheLimitOfOutput_data()
{
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("keptEnd");
    QTest::addColumn<qint64>("leftOut");

    // The script prints 16 MiB less one byte of "a", then `after`.
    QTest::newRow("exactly the limit") << QByteArray("a") << u"a"_s << qint64(0);
    QTest::newRow("ends in a line break at the limit")
        << QByteArray("\n" + QByteArray(1000, 'x')) << u"\n"_s << qint64(1000);
    // The "a" fills the limit; "b" and the line break are the 2 bytes left out.
    QTest::newRow("one line past the limit") << QByteArray("ab\n") << u"a"_s << qint64(2);
    // A character the limit cuts in two is left out whole, not half shown.
    QTest::newRow("the limit cuts a character")
        << QByteArray("\u00e9tat") << QString() << qint64(5);
}

void ActionRunnerTest::keepsAtMostTheLimitOfOutput()
{
    QFETCH(QByteArray, after);
    QFETCH(QString, keptEnd);
    QFETCH(qint64, leftOut);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // The tail goes through a file so cat prints its bytes exactly, line breaks included, with no
    // shell quoting.
    QFile tail(scratch.filePath(u"tail"_s));
    QVERIFY(tail.open(QIODevice::WriteOnly));
    tail.write(after);
    tail.close();
    // With the limit at 16 MiB, lead is 16777215 bytes, and `after` decides what fills the last
    // byte.
    const qsizetype lead = ActionRunner::outputLimit - 1;
    // Deleting the line breaks leaves one long run of "a", cut to exactly lead bytes.
    m_program->setManageScript("yes a | tr -d '\\n' | head -c " + QByteArray::number(lead) +
                               "; cat '" + QFile::encodeName(tail.fileName()) + "'");

    const RunOutcome outcome = runOutcome(ActionRunner::request(u"status"_s, {}));
    // The text stays what was printed; how much was left out is told beside it.
    const QString expected = QString(lead, u'a') + keptEnd;
    // QCOMPARE prints both values on failure, so the lengths are compared with it and the 16 MiB
    // texts only with QVERIFY.
    QCOMPARE(outcome.text.size(), expected.size());
    QVERIFY(outcome.text == expected);
    QCOMPARE(outcome.bytesLeftOut, leftOut);
    QCOMPARE(int(outcome.ending), int(RunOutcome::Ending::Exited));
    // A run that left bytes out still removes its request folder.
    QCOMPARE(m_folder->entries(), QStringList{});
}

void ActionRunnerTest::handsBackOnceEndedOutputIsQuiet()
{
    // The script ends at once; one child writes a little later, another
    // holds the output open and never writes.
    m_program->setManageScript("echo early; (sleep 0.5; echo late) & "
                               "sleep 600 & echo $! > \"$(dirname \"$0\")/holder\"");
    QElapsedTimer clock;
    clock.start();
    const QString result = run(ActionRunner::request(u"status"_s, {}));
    const qint64 elapsed = clock.elapsed();
    // "late" comes half a second after the script ends, yet it is part of the text.
    QCOMPARE(result, u"early\nlate\n"_s);
    // What comes within the quiet time is shown; then the run hands back
    // although the holder is still there.
    QVERIFY2(elapsed >= 5000, qPrintable(QString::number(elapsed)));
    QCOMPARE(m_folder->entries(), QStringList{});

    QFile holder(m_program->directory() + u"/desktop/holder"_s);
    QVERIFY(holder.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(holder.readAll().trimmed().toInt());
    QVERIFY(pid > 0);
    // Ends the 600-second holder so cleanup does not wait on it.
    QCOMPARE(::kill(pid, SIGKILL), 0);
    // With the holder gone, whatever kept reading the output ends too.
    QTRY_COMPARE(Processes::mentioning(m_program->directory()), QList<qint64>{});
}

void ActionRunnerTest::lastsAsLongAsTheCommand()
{
    // The command closes its output early and goes on: the run is not over
    // until the command is, and its request is there until then.
    m_program->setManageScript("exec >&- 2>&-; sleep 1; cp \"$1\" \"$(dirname \"$0\")/seen\"");
    const QString result = run(ActionRunner::request(u"status"_s, {}));
    // Nothing was printed before the streams closed.
    QCOMPARE(result, QString());
    QFile seen(m_program->directory() + u"/desktop/seen"_s);
    QVERIFY(seen.open(QIODevice::ReadOnly));
    // The copy holds the request, so it was still in place a second after the output closed.
    QVERIFY(seen.readAll().contains("\"action\":\"status\""));
    QCOMPARE(m_folder->entries(), QStringList{});
}

void ActionRunnerTest::handsBackWithinBoundWhileWriterLingers()
{
    // The script ends at once; what it started prints every half second for
    // longer than the keeper waits after the end, so the output never goes
    // quiet.
    m_program->setManageScript(
        "echo 'Tarnwick invite https://example.org/join#abc'\n"
        "( i=0; while [ $i -lt 70 ]; do echo tick; sleep 0.5; i=$((i+1)); done ) &\n");
    QElapsedTimer clock;
    clock.start();
    const RunOutcome outcome = runOutcome(ActionRunner::request(u"status"_s, {}));
    const QString &result = outcome.text;
    const qint64 elapsed = clock.elapsed();
    // The keeper's wait after the command ends bounds the run: no sooner than lingerMilliseconds,
    // and within three seconds more.
    QVERIFY2(elapsed >= KeeperHandshake::lingerMilliseconds &&
                 elapsed < KeeperHandshake::lingerMilliseconds + 3000,
             qPrintable(QString::number(elapsed)));
    QVERIFY2(result.startsWith(u"Tarnwick invite https://example.org/join#abc\ntick\n"_s),
             qPrintable(result.left(200)));
    // The default Found has a line that cannot match, so a missing invitation fails this compare
    // instead of crashing.
    QCOMPARE(Invitation::locate(result).value_or(Invitation::Found()).line,
             u"Tarnwick invite https://example.org/join#abc"_s);
    // The text ends on a whole tick line, not partway through one.
    QVERIFY2(result.endsWith(u"tick\n"_s), qPrintable(result.right(300)));
    // The run reports that it stopped reading while the writer still printed, so the text is not
    // taken for all the output.
    QVERIFY(outcome.lateOutputDropped);
    QCOMPARE(int(outcome.ending), int(RunOutcome::Ending::Exited));
    QCOMPARE(outcome.code, 0);
    QCOMPARE(m_folder->entries(), QStringList{});
}

void ActionRunnerTest::commandNeverWaitsOnStoppedApp()
{
    // An app that reads nothing for a while, as when it is stopped: the
    // command prints its 4 MiB and ends meanwhile, and the app gets all of
    // it once it goes on.
    constexpr int size = 4 << 20;
    m_program->setManageScript(
        "here=$(dirname \"$0\")\n"
        "while [ -d \"$here\" ] && [ ! -e \"$here/go\" ]; do sleep 0.05; done\n"
        "head -c " +
        QByteArray::number(size) +
        " /dev/zero | tr '\\0' a\n"
        "touch \"$here/printed\"\n");
    // The run probe, started with TMPDIR set to the test folder, so its request folder lands there
    // and can be watched.
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, m_folder->path());
    app.setProcessEnvironment(environment);
    app.start(
        QStringLiteral(TARNWICK_RUN_PROBE),
        {QStringLiteral(TARNWICK_TEST_KEEPER), m_program->directory(), u"status"_s, u"plain"_s});
    QVERIFY(app.waitForStarted());
    // Three recorded words mean the script has started, so the app is stopped only once the run is
    // under way.
    QTRY_COMPARE_WITH_TIMEOUT(m_program->recordedArguments(u"manage.mjs"_s).size(), 3, 10000);
    const pid_t pid = pid_t(app.processId());
    // A stopped app reads nothing from then on.
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    const QString desktop = m_program->directory() + u"/desktop/"_s;
    QVERIFY(QFile(desktop + u"go"_s).open(QIODevice::WriteOnly));
    // The "printed" file appears once the whole 4 MiB has been written, although the app is still
    // stopped.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(desktop + u"printed"_s), 20000);
    // The command has ended: its request has gone, though the app has read nothing.
    QTRY_COMPARE(m_folder->requestFolders(), QStringList{});
    // The app goes on and must still receive every byte.
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitCode(), 0);
    const QByteArray output = app.readAllStandardOutput();
    // The size and the count of "a" together show nothing was lost or added.
    QCOMPARE(output.size(), size);
    QCOMPARE(output.count('a'), size);
}

void ActionRunnerTest::keeperSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("ending");

    // As a session that ends sends it to what is left.
    QTest::newRow("SIGTERM is ignored")
        << int(SIGTERM) << u"before\nfinished\n"_s << int(RunOutcome::Ending::Exited);
    // Whatever the command does after, the output is no longer seen: the
    // window must not pass it off as all the command printed.
    QTest::newRow("SIGKILL cuts the output short")
        << int(SIGKILL) << u"before\n"_s << int(RunOutcome::Ending::KeeperDied);
}

void ActionRunnerTest::keeperSignals()
{
    QFETCH(int, signal);
    QFETCH(QString, result);
    QFETCH(int, ending);
    // Held until release(): the second argument runs before the hold, and the first is what it
    // prints afterwards.
    m_program->holdManageScript("finished\\n", "echo before; touch \"$here/started\"");
    auto outcome = std::async(
        std::launch::async, [this] { return runOutcome(ActionRunner::request(u"status"_s, {})); });
    // The marker shows "before" was printed and the keeper is running.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_program->directory() + u"/desktop/started"_s),
                             10000);
    // Found through the request folder it names in the test folder.
    const pid_t keeper = keeperIn(m_folder->path());
    QVERIFY(keeper > 0);
    QCOMPARE(::kill(keeper, signal), 0);

    // SIGKILL ends the run without release; the held script is freed only afterwards.
    if (signal == SIGKILL) {
        QVERIFY(outcome.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        const RunOutcome ended = outcome.get();
        QCOMPARE(ended.text, result);
        QCOMPARE(int(ended.ending), ending);
        // Nobody else would remove the request folder now. pkexec ends a
        // command whose keeper died; the installed launcher keeps it going,
        // on a copy of the request (PkexecRunTest).
        QCOMPARE(m_folder->entries(), QStringList{});
        // Frees the held script so cleanup does not wait on it.
        QVERIFY(m_program->release());
        return;
    }
    // Half a second after SIGTERM the run is still under way: the signal was ignored.
    QVERIFY(outcome.wait_for(std::chrono::milliseconds(500)) == std::future_status::timeout);
    QVERIFY(m_program->release());
    QVERIFY(outcome.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
    const RunOutcome ended = outcome.get();
    QCOMPARE(ended.text, result);
    QCOMPARE(int(ended.ending), ending);
    QCOMPARE(m_folder->entries(), QStringList{});
    // The command was told nothing and ran to its end.
    QTRY_COMPARE(m_program->heldEffects().size(), 1);
    QVERIFY(!m_program->heldWasTerminated());
}

void ActionRunnerTest::commandGetsOnlyStandardDescriptors()
{
    // A descriptor the app inherited from its shell, without close-on-exec.
    int planted[2];
    // pipe() gives two descriptors without close-on-exec; the run must not pass them on to the
    // script.
    QCOMPARE(::pipe(planted), 0);
    QCOMPARE(run(ActionRunner::request(u"status"_s, {})), u"done\n"_s);
    ::close(planted[0]);
    ::close(planted[1]);
    // The script did run, so an empty stray list means something.
    QVERIFY(!m_program->recordedArguments(u"manage.mjs"_s).isEmpty());
    const QStringList stray = m_program->recordedStrayDescriptors(u"manage.mjs"_s);
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u", "_s)));
}

void ActionRunnerTest::keepsRequestPrivateWhateverTheUmask_data()
{
    QTest::addColumn<int>("mask");

    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 077") << 077;
    // This mask also takes away the owner's write permission.
    QTest::newRow("umask 277") << 0277;
}

void ActionRunnerTest::keepsRequestPrivateWhateverTheUmask()
{
    QFETCH(int, mask);
    // Prints the mode of the request folder and then of the request file, one per line.
    m_program->setManageScript("stat -c %a \"$(dirname \"$1\")\" \"$1\"");
    QString result;
    {
        // The mask applies only inside these braces, around the run alone.
        const Umask scoped{mode_t(mask)};
        result = run(ActionRunner::request(u"status"_s, {}));
    }

    const QStringList modes = result.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(modes.size(), 2);
    // The folder is 700 and the file 600 in every row, whatever the mask.
    QCOMPARE(modes.at(0), u"700"_s);
    QCOMPARE(modes.at(1), u"600"_s);
    QCOMPARE(m_folder->entries(), QStringList{});
}

void ActionRunnerTest::cleanUpNeverFollowsSwappedLink()
{
    // Someone who may rename entries of the temporary folder moves the
    // request folder away while the password is asked for, and puts a link
    // to a folder of yours in its place.
    QTemporaryDir yours;
    QVERIFY(yours.isValid());
    QFile precious(yours.filePath(u"precious"_s));
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    // The script waits until release, which leaves time to swap the folder while the run is under
    // way.
    m_program->holdManageScript("ran\\n");

    QString result;
    // The result is written only by the thread and read only after wait returns.
    QThread *runner =
        QThread::create([this, &result] { result = run(ActionRunner::request(u"status"_s, {})); });
    runner->start();
    // Waits for the request folder to appear before moving it.
    QTRY_COMPARE(m_folder->requestFolders().size(), 1);
    const QString name = m_folder->requestFolders().constFirst();
    // The folder keeps its contents under the new name, and a link to yours takes the old name.
    QVERIFY(QDir(m_folder->path()).rename(name, u"moved"_s));
    QVERIFY(QFile::link(yours.path(), m_folder->filePath(name)));

    QVERIFY(m_program->release());
    QVERIFY(runner->wait(30000));
    // Deleted only after wait succeeds, so the thread has finished.
    delete runner;
    QCOMPARE(result, u"ran\n"_s);
    QVERIFY(precious.open(QIODevice::ReadOnly));
    // Nothing in the linked folder was removed or changed.
    QCOMPARE(precious.readAll(), QByteArray("keep me"));
    // Only what the run made went: the request, not the link nor the folder
    // now under another name.
    QVERIFY(QFileInfo(m_folder->filePath(name)).isSymLink());
    // The request inside the moved folder was removed; the folder itself stays.
    QVERIFY(QDir(m_folder->filePath(u"moved"_s)).isEmpty());
}

void ActionRunnerTest::reportsLaunchFailure_data()
{
    QTest::addColumn<bool>("keeperMissing");
    QTest::addColumn<QString>("result");

    // The test keeper exists, so starting the elevation fails and its path is named.
    QTest::newRow("elevation missing")
        << false << u"Could not start /nonexistent/pkexec: No such file or directory"_s;
    // The keeper fails to start first, so its path is named instead.
    QTest::newRow("keeper missing")
        << true << u"Could not start /nonexistent/keeper: No such file or directory"_s;
}

void ActionRunnerTest::reportsLaunchFailure()
{
    QFETCH(bool, keeperMissing);
    QFETCH(QString, result);
    QCOMPARE(runIn(m_folder->path(), MissingElevation(),
                   keeperMissing ? u"/nonexistent/keeper"_s : QStringLiteral(TARNWICK_TEST_KEEPER)),
             result);
    // A failed start leaves no request folder behind.
    QCOMPARE(m_folder->entries(), QStringList{});
}

void ActionRunnerTest::reportsMissingTemporaryFolder()
{
    const QString missing = m_folder->path() + u"/gone"_s;
    const QString result = runIn(missing);
    // The message names the request folder it tried to make under the missing path, then the
    // system error.
    QVERIFY2(result.startsWith(u"Could not create the request folder "_s + missing + u'/'),
             qPrintable(result));
    QVERIFY2(result.endsWith(u": No such file or directory"_s), qPrintable(result));
    // Nothing ran, so no request was recorded.
    QVERIFY(m_program->recordedRequest(u"manage.mjs"_s).isEmpty());

    // An empty temporary folder is what QDir::tempPath() gives for a TMPDIR
    // that does not exist; it must not put the request folder at the root.
    const ScopedVariable tmpdir("TMPDIR", QFile::encodeName(missing));
    // The message names TMPDIR's folder rather than an empty path.
    QCOMPARE(runIn(QDir::tempPath()),
             u"Could not create the request folder: the temporary folder "_s + missing +
                 u" does not exist"_s);
    QVERIFY(m_program->recordedRequest(u"manage.mjs"_s).isEmpty());
}

void ActionRunnerTest::namesTemporaryFolderWhoseNameIsNoText()
{
    // A folder that exists, named in Latin-1: "café" with é as one byte.
    const QByteArray folder = QFile::encodeName(m_folder->path()) + "/caf\xe9";
    // Made with raw bytes, since a QString cannot name it.
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    {
        const ScopedVariable tmpdir("TMPDIR", folder);
        // The name is shown with U+FFFD in place of the byte, and TMPDIR is named as the way out.
        QCOMPARE(
            runIn(QDir::tempPath()),
            u"Could not create the request folder: the name of the temporary folder "_s +
                m_folder->path() +
                u"/caf\ufffd is not valid UTF-8 text. Set TMPDIR to a folder whose name is."_s);
    }
    QVERIFY(m_program->recordedRequest(u"manage.mjs"_s).isEmpty());
    // Removes the folder made above, again by raw bytes.
    QCOMPARE(::rmdir(folder.constData()), 0);
}

void ActionRunnerTest::reportsUnusableTemporaryFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // A plain file in the path, so creating the folder fails with ENOTDIR.
    QTest::newRow("a file, not a folder") << u"file"_s << u"Not a directory"_s;
    // sysfs takes no new folders, not even from root.
    QTest::newRow("a folder that takes no new entries")
        << u"sysfs"_s << u"Operation not permitted"_s;
    // Root may write into any folder whatever its mode.
    if (::geteuid() != 0)
        QTest::newRow("a folder without write permission") << u"locked"_s << u"Permission denied"_s;
}

void ActionRunnerTest::reportsUnusableTemporaryFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The default, used for the sysfs row.
    QString temporary = u"/sys"_s;
    if (kind == u"file") {
        temporary = m_folder->filePath(u"plain file"_s);
        QVERIFY(QFile(temporary).open(QIODevice::WriteOnly));
    } else if (kind == u"locked") {
        temporary = m_folder->filePath(u"locked"_s);
        QVERIFY(QDir().mkdir(temporary));
        // The owner may read and enter, but not create entries.
        QVERIFY(QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    const QString result = runIn(temporary);
    QVERIFY2(result.startsWith(u"Could not create the request folder "_s + temporary + u'/'),
             qPrintable(result));
    // The message ends with the system's text for why the folder could not be made.
    QVERIFY2(result.endsWith(u": "_s + reason), qPrintable(result));
    QVERIFY(m_program->recordedRequest(u"manage.mjs"_s).isEmpty());
}

void ActionRunnerTest::reportsFullTemporaryFolder()
{
    // A temporary folder on a full disk: the request cannot be written, so
    // nothing runs and nothing is left. The app (the run probe) runs in a
    // mount namespace with a full file system of the test's own mounted
    // over a folder of the test's.
    if (::geteuid() != 0)
        QSKIP("needs root to mount a file system");
    const QString full = m_folder->filePath(u"full"_s);
    QVERIFY(QDir().mkdir(full));
    // Mounts a 32 KiB tmpfs over the folder (exit 77 if it cannot), fills it with dd until no
    // space is left, runs the probe with TMPDIR there, then lists what remains.
    const QString script = uR"(
mount -t tmpfs -o size=32k,mode=0700 tarnwick-full "$1" 2>/dev/null || exit 77
dd if=/dev/zero of="$1/fill" bs=4096 2>/dev/null
TMPDIR="$1" "$2" "$3" "$4" status plain
echo
ls -A "$1"
)"_s;
    QProcess namespaced;
    // A private mount namespace keeps the tmpfs visible only to this shell and its children; the
    // words after the script become $0 to $4.
    namespaced.start(u"unshare"_s,
                     {u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s, script,
                      u"sh"_s, full, QStringLiteral(TARNWICK_RUN_PROBE),
                      QStringLiteral(TARNWICK_TEST_KEEPER), m_program->directory()});
    QVERIFY(namespaced.waitForFinished(30000));
    // Exit 77 from the script means the mount failed.
    if (namespaced.exitCode() == 77)
        QSKIP("cannot mount a file system here");
    QCOMPARE(namespaced.exitCode(), 0);
    const QStringList printed = QString::fromUtf8(namespaced.readAllStandardOutput()).split(u'\n');
    // The echo ends the probe's message line; ls then prints "fill" and a final line break, so the
    // split gives three pieces with an empty last one.
    QVERIFY2(printed.size() == 3, qPrintable(printed.join(u'\n')));
    QVERIFY2(printed.at(0).startsWith(u"Could not write the request file "_s + full + u'/') &&
                 printed.at(0).endsWith(u"/request.json: No space left on device"_s),
             qPrintable(printed.at(0)));
    // Its folder is gone: only the filling is left.
    QCOMPARE(printed.mid(1), (QStringList{u"fill"_s, QString()}));
    const QString errors = QString::fromUtf8(namespaced.readAllStandardError());
    // The probe also writes to standard error that nothing ran.
    QVERIFY2(errors.contains(u"status: Nothing ran.\n"_s), qPrintable(errors));
    QVERIFY(m_program->recordedRequest(u"manage.mjs"_s).isEmpty());
}

void ActionRunnerTest::refusesExposedTemporaryFolder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    // Whether the folder with that mode and owner is the temporary folder's
    // parent rather than the temporary folder itself.
    QTest::addColumn<bool>("above");
    QTest::addColumn<QString>("reason");

    const QString shared = u"Did not run: others could rename or replace what is in the "
                           u"temporary folder %1, so the request could be swapped before it runs "
                           u"with administrator rights. Set TMPDIR to a folder that only you can "
                           u"write to."_s;
    const QString sharedAbove =
        u"Did not run: others could rename or replace what is in the folder %1, above the "
        u"temporary folder %2, so the request could be swapped before it runs with administrator "
        u"rights. Set TMPDIR to a folder of your own that lies only in folders that nobody else "
        u"can write to."_s;
    QTest::newRow("everyone may write, not sticky") << 0777 << false << false << shared;
    QTest::newRow("the group may write, not sticky") << 0770 << false << false << shared;
    // In a sticky folder only an entry's owner can rename or remove it, so the run goes ahead.
    QTest::newRow("everyone may write, sticky") << 01777 << false << false << QString();
    QTest::newRow("only the owner may write") << 0700 << false << false << QString();
    // Whoever may rename in a folder higher up can swap the whole branch.
    QTest::newRow("above: everyone may write, not sticky") << 0777 << false << true << sharedAbove;
    QTest::newRow("above: the group may write, not sticky") << 0770 << false << true << sharedAbove;
    // The same holds for a sticky folder above.
    QTest::newRow("above: everyone may write, sticky") << 01777 << false << true << QString();
    // Making a folder another user's takes root.
    if (::geteuid() == 0) {
        QTest::newRow("another user's")
            << 0700 << true << false
            << u"Did not run: the temporary folder %1 belongs to another user, who could swap the "
               u"request before it runs with administrator rights. Set TMPDIR to a folder of your "
               u"own."_s;
        // Mode 0755 lets only the owner write, so the refusal comes from the owner alone.
        QTest::newRow("above: another user's")
            << 0755 << true << true
            << u"Did not run: the folder %1, above the temporary folder %2, belongs to another "
               u"user, who could swap the request before it runs with administrator rights. Set "
               u"TMPDIR to a folder of your own that lies only in folders that nobody else can "
               u"write to."_s;
    }
}

void ActionRunnerTest::refusesExposedTemporaryFolder()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, above);
    QFETCH(QString, reason);
    const QString exposed = m_folder->filePath(u"shared"_s);
    QVERIFY(QDir().mkdir(exposed));
    // When above, the checked folder is the parent and the temporary folder sits inside it.
    const QString temporary = above ? exposed + u"/mine"_s : exposed;
    if (above)
        QVERIFY(QDir().mkdir(temporary));
    const QByteArray path = QFile::encodeName(exposed);
    // Set after mine is made, so the parent's mode never stops its creation.
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    if (otherOwner)
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);

    const QString result = runIn(temporary);
    // An empty reason means the run must go ahead and print "done".
    if (reason.isEmpty()) {
        QCOMPARE(result, u"done\n"_s);
    } else {
        // The folder messages fill %1 and %2 with the parent and the temporary folder; the others
        // fill only %1 with the temporary folder.
        QCOMPARE(result, above ? reason.arg(exposed, temporary) : reason.arg(temporary));
        QVERIFY(m_program->recordedRequest(u"manage.mjs"_s).isEmpty());
    }
    // Run or refused, the temporary folder ends empty.
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{});
}

void ActionRunnerTest::refusesOnceGateIsClosed()
{
    RunGate gate;
    // Closed before run is called, so the run must refuse at once.
    gate.close();
    const RunOutcome outcome = ActionRunner::run(
        ActionRunner::request(u"status"_s, {}), ServerProgram(m_program->directory()),
        UnprivilegedElevation(), QStringLiteral(TARNWICK_TEST_KEEPER), m_folder->path(), gate);
    QCOMPARE(outcome.text, u"Did not run: the app is quitting."_s);
    // NotStarted tells a refusal apart from a command that ended.
    QCOMPARE(int(outcome.ending), int(RunOutcome::Ending::NotStarted));
    QCOMPARE(m_folder->entries(), QStringList{});
    // No folder was made and nothing ran.
    QVERIFY(m_program->recordedRequest(u"manage.mjs"_s).isEmpty());
}

// Builds main with a QCoreApplication and runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(ActionRunnerTest)
#include "ActionRunnerTest.moc"
