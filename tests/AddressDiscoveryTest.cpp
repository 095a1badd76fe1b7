/*
 * Tests AddressDiscovery::run, which starts the server script under a node program found in the
 * given directory and decodes what it prints into an optional list of LocalAddress. Each test
 * builds a FakeProgram and may give it a shell script to run in place of the server script. It
 * then calls run with a fresh or already cancelled Cancellation. The fake records the arguments,
 * environment and stray descriptors the script saw, and the tests read these back by script name.
 * The rows cover decoding, the 1 MiB output cap, the time limit, reaping of the script and its
 * helpers, and a cancelled run.
 */
#include "runner/AddressDiscovery.h"

#include "FakeProgram.h"
#include "Processes.h"
#include "runner/Cancellation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Registers the optional list so addColumn and QFETCH can carry it as row data, including the
// empty optional that stands for no listing.
Q_DECLARE_METATYPE(std::optional<QList<LocalAddress>>)

class AddressDiscoveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsServerScriptAsUserInBareEnvironment();
    void decodesWhatIsPrinted_data();
    void decodesWhatIsPrinted();
    void givesNothingWithoutNode();
    void endsListingThatGoesOn_data();
    void endsListingThatGoesOn();
    void startsNothingOnceCancelled();
    void serverScriptGetsOnlyStandardDescriptors();
};

void AddressDiscoveryTest::runsServerScriptAsUserInBareEnvironment()
{
    FakeProgram program;
    QVERIFY(program.isValid());
    // The variable is set in the test's own environment, and the expected environment below lacks
    // it, so run must build the child's environment rather than inherit this one.
    qputenv("TARNWICK_PROBE", "must not leak");
    AddressDiscovery::run(ServerProgram(program.directory()), Cancellation());

    // The recorded argv is the node path, the script path under server/, then the lan-addresses
    // subcommand, all absolute under the fake directory.
    QCOMPARE(program.recordedArguments(u"tarnwick.mjs"_s),
             (QStringList{program.directory() + u"/node"_s,
                          program.directory() + u"/server/tarnwick.mjs"_s, u"lan-addresses"_s}));
    // Exactly these two variables, in this order; any extra one, TARNWICK_PROBE included, fails
    // the comparison.
    QCOMPARE(program.recordedEnvironment(u"tarnwick.mjs"_s),
             (QStringList{u"PATH=/usr/bin:/bin"_s, u"LANG=en_US.UTF-8"_s}));
}

void AddressDiscoveryTest::decodesWhatIsPrinted_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<std::optional<QList<LocalAddress>>>("expected");

    const QByteArray one =
        R"(printf '[{"origin":"http://10.0.0.2:8080","bind":"10.0.0.2","name":"eth0"}]')";
    const QList<LocalAddress> listing{{u"http://10.0.0.2:8080"_s, u"10.0.0.2"_s, u"eth0"_s}};

    QTest::newRow("a listing") << one << std::optional(listing);
    QTest::newRow("empty listing")
        << QByteArray("printf '[]'") << std::optional(QList<LocalAddress>{});
    // Output on the error stream is not part of the listing, so the warning does not spoil the
    // JSON on standard output.
    QTest::newRow("error stream ignored")
        << "echo 'warning: noise' >&2; " + one << std::optional(listing);
    // A nonzero exit status after a complete listing still gives the listing.
    QTest::newRow("failure status ignored") << one + "; exit 4" << std::optional(listing);
    // ':' is the shell's no-op, so nothing is printed and run gives no listing.
    QTest::newRow("nothing printed") << QByteArray(":") << std::optional<QList<LocalAddress>>();
    QTest::newRow("not JSON") << QByteArray("echo eth0 10.0.0.2")
                              << std::optional<QList<LocalAddress>>();
    QTest::newRow("element without bind") << QByteArray(R"(printf '[{"origin":"o","name":"n"}]')")
                                          << std::optional<QList<LocalAddress>>();
    // The listing is kept to 1 MiB; a longer one is no listing, though
    // valid, and nothing after the limit is read.
    const QByteArray padded =
        R"(printf '['; printf '%1048000s' ''; )"
        R"(printf '{"origin":"http://10.0.0.2:8080","bind":"10.0.0.2","name":"eth0"}]')";
    // Worked size: '[' plus 1,048,000 spaces plus the 65-byte entry plus ']' is 1,048,067 bytes,
    // 509 under 1 MiB (1,048,576).
    QTest::newRow("just within the limit") << padded << std::optional(listing);
    // The 1000 spaces printed first lift the total to 1,049,067 bytes, past 1 MiB, so the still
    // valid JSON gives nothing.
    QTest::newRow("past the limit")
        << "printf '%1000s' ''; " + padded << std::optional<QList<LocalAddress>>();
    // head ends the output at 64 MiB so the script finishes; run must give up at the 1 MiB cap
    // rather than try to parse the brackets.
    QTest::newRow("endless opening brackets, 64 MiB of them")
        << QByteArray("yes '[' | head -c 67108864") << std::optional<QList<LocalAddress>>();
}

void AddressDiscoveryTest::decodesWhatIsPrinted()
{
    QFETCH(QByteArray, script);
    QFETCH(std::optional<QList<LocalAddress>>, expected);
    FakeProgram program;
    QVERIFY(program.isValid());
    program.setServerScript(script);
    QCOMPARE(AddressDiscovery::run(ServerProgram(program.directory()), Cancellation()), expected);
}

void AddressDiscoveryTest::givesNothingWithoutNode()
{
    // With no node program there, nothing can be started, and run gives no listing rather than an
    // error.
    QCOMPARE(AddressDiscovery::run(ServerProgram(u"/nonexistent"_s), Cancellation()), std::nullopt);
}

void AddressDiscoveryTest::endsListingThatGoesOn_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("timeLimit");

    // Rows using full keep the default limit, so only the 1 MiB cap can end them quickly; rows
    // using 2000 shorten the limit so a silent script ends by time.
    const int full = int(AddressDiscovery::listingTimeLimit.count());
    // A helper that notes its own number before it becomes the command.
    const auto helper = [](const QByteArray &command) -> QByteArray {
        // sh appends its own pid to the pids file, then exec keeps that pid for the command; the
        // trailing & runs it in the background in the script's process group, and $here is set by
        // the prefix the test adds.
        return "sh -c 'echo $$ >> \"$1\"; exec " + command + "' helper \"$here/pids\" &";
    };
    // The script prints forever itself, so only its own pid is recorded.
    QTest::newRow("endless listing") << QByteArray("yes '['") << 1 << full;
    // The script exits at once, while the helper goes on printing into the output it inherited.
    QTest::newRow("helper prints for ever, the script has ended") << helper("yes [") << 2 << full;
    QTest::newRow("helper prints for ever, the script waits for it")
        << helper("yes [") + "\nwait" << 2 << full;
    // Nothing is printed, so the cap never applies and only the 2000 ms limit ends the run.
    QTest::newRow("silent and never ending: the script waits for its helper")
        << helper("sleep 600") + "\nwait" << 2 << 2000;
    // The script has exited, but the sleeping helper still holds the output open, so no end of
    // output ever arrives.
    QTest::newRow("silent helper holds the output open, the script has ended")
        << helper("sleep 600") << 2 << 2000;
}

void AddressDiscoveryTest::endsListingThatGoesOn()
{
    QFETCH(QByteArray, script);
    QFETCH(int, processes);
    QFETCH(int, timeLimit);
    FakeProgram program;
    QVERIFY(program.isValid());
    // The prefix writes the script's pid first, with > truncating the file, so pids.first() is the
    // script, which leads the group.
    program.setServerScript("here=$(dirname \"$0\")\necho $$ > \"$here/pids\"\n" + script);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(AddressDiscovery::run(ServerProgram(program.directory()), Cancellation(),
                                   std::chrono::milliseconds(timeLimit)),
             std::nullopt);
    // An endless listing ends at 1 MiB, long before the time limit; a
    // silent one when its time is up.
    const qint64 took = clock.elapsed();
    // Every row must end well within 10 s, whichever of the cap or the time limit stops it.
    QVERIFY2(took < 10000, qPrintable(QString::number(took)));
    // Only rows with a shortened limit must also have waited that long, showing that the time
    // limit rather than anything earlier ended them.
    if (timeLimit < AddressDiscovery::listingTimeLimit.count())
        QVERIFY2(took >= timeLimit, qPrintable(QString::number(took)));

    // The script and its helper, whose group the script leads.
    QFile file(program.directory() + u"/server/pids"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<qint64> pids;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            pids.append(line.toLongLong());
    }
    QCOMPARE(pids.size(), processes);
    // The script was reaped, so no zombie of it stays.
    const pid_t reaped = ::waitpid(pid_t(pids.first()), nullptr, WNOHANG);
    // errno is copied at once because the QCOMPARE calls that follow may change it.
    const int error = errno;
    QCOMPARE(reaped, -1);
    QCOMPARE(error, ECHILD);
    // Nothing of it runs on: nothing prints into a pipe that nobody reads.
    QCOMPARE(Processes::awaitNoneInGroup(pids.first(), 5000), QList<qint64>{});
    // Each recorded pid is also checked on its own.
    for (const qint64 pid : pids)
        QVERIFY2(!Processes::isLive(pid), qPrintable(QString::number(pid)));
}

void AddressDiscoveryTest::startsNothingOnceCancelled()
{
    FakeProgram program;
    QVERIFY(program.isValid());
    Cancellation cancellation;
    cancellation.cancel();
    QCOMPARE(AddressDiscovery::run(ServerProgram(program.directory()), cancellation), std::nullopt);
    // No recorded arguments means the script was never started.
    QVERIFY(program.recordedArguments(u"tarnwick.mjs"_s).isEmpty());
}

void AddressDiscoveryTest::serverScriptGetsOnlyStandardDescriptors()
{
    FakeProgram program;
    QVERIFY(program.isValid());
    // A descriptor the app inherited from its shell, without close-on-exec.
    int planted[2];
    // pipe gives two descriptors without close-on-exec, which a started child inherits unless run
    // shuts them.
    QCOMPARE(::pipe(planted), 0);
    AddressDiscovery::run(ServerProgram(program.directory()), Cancellation());
    ::close(planted[0]);
    ::close(planted[1]);
    // Confirms the script ran, since an empty stray list from a script that never ran would prove
    // nothing.
    QVERIFY(!program.recordedArguments(u"tarnwick.mjs"_s).isEmpty());
    const QStringList stray = program.recordedStrayDescriptors(u"tarnwick.mjs"_s);
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join(u", "_s)));
}

QTEST_GUILESS_MAIN(AddressDiscoveryTest)
#include "AddressDiscoveryTest.moc"
