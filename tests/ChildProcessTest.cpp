/*
 * Runs real programs through ChildProcess, both via the RunToEnd helper and directly, and checks
 * the exact bytes they write. RunToEnd::run takes an argument list, an error-stream choice and an
 * optional environment list, and returns a Result holding started, output and error. The direct
 * cases call ChildProcess::start with an options triple, then started(), then read() with a sink,
 * then wait(), in that order. The cases cover merged and discarded error streams, waiting for late
 * writers, argument and byte fidelity, large output, environment replacement versus inheritance,
 * launch-failure messages and descriptor leaks.
 */
#include "runner/ChildProcess.h"

#include "RunToEnd.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class ChildProcessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharesOnePipeForBothStreams();
    void discardsErrorStream();
    void readsUntilEveryWriterHasClosed();
    void passesWordsUnchanged();
    void keepsBytesExactly();
    void keepsLongOutputWhole();
    void replacesEnvironmentWhenGiven();
    void inheritsEnvironmentOtherwise();
    void reportsLaunchFailure_data();
    void reportsLaunchFailure();
    void leavesNoDescriptorsOpen();
    void handsChildOnlyWhatItIsGiven();
};

namespace {

// Runs the script under /bin/sh -c. By default stderr goes into the same output, so ordering
// checks see both streams.
RunToEnd::Result shell(const QString &script,
                       ChildProcess::ErrorStream errors = ChildProcess::ErrorStream::SameAsOutput)
{
    return RunToEnd::run({u"/bin/sh"_s, u"-c"_s, script}, errors);
}

} // namespace

void ChildProcessTest::sharesOnePipeForBothStreams()
{
    // The three echoes run one after another in a single shell, so this exact interleaving holds
    // only if stderr writes into the same pipe as stdout.
    const auto result = shell(u"echo out; echo err >&2; echo out2"_s);
    QVERIFY(result.started);
    QCOMPARE(result.output, QByteArray("out\nerr\nout2\n"));
    // error carries only launch-failure text, so it stays empty for a run that started.
    QCOMPARE(result.error, QString());
}

void ChildProcessTest::discardsErrorStream()
{
    const auto result = shell(u"echo out; echo err >&2"_s, ChildProcess::ErrorStream::Discarded);
    QVERIFY(result.started);
    QCOMPARE(result.output, QByteArray("out\n"));
}

void ChildProcessTest::readsUntilEveryWriterHasClosed()
{
    // The shell exits at once; its background child writes later, and
    // that output belongs to the run as well.
    const auto result = shell(u"(sleep 0.3; echo late) & echo early"_s);
    QVERIFY(result.started);
    // The background subshell inherited the pipe's write end and closes it about 0.3 s after the
    // shell exits. Stopping at the shell's exit would give only "early\n".
    QCOMPARE(result.output, QByteArray("early\nlate\n"));
}

void ChildProcessTest::passesWordsUnchanged()
{
    // Each word would be split, quoted, expanded or substituted if it passed through a shell.
    // QString() checks that an empty argument still counts as a word, and the last word checks
    // UTF-8 encoding.
    const QStringList words{u"a b"_s,  u"it's"_s, u"\"q\""_s, u"$HOME"_s,
                            u"`id`"_s, u";"_s,    QString(),  u"\u00e9\u2026"_s};
    // printf reuses its format for each extra argument, so each word gives one bracketed line,
    // "[]" for the empty one.
    const auto result = RunToEnd::run(QStringList{u"/usr/bin/printf"_s, u"[%s]\\n"_s} + words,
                                      ChildProcess::ErrorStream::SameAsOutput);
    QByteArray expected;
    for (const QString &word : words)
        expected += '[' + word.toUtf8() + "]\n";
    QCOMPARE(result.output, expected);
}

void ChildProcessTest::keepsBytesExactly()
{
    const auto result = shell(u"printf 'a\\000b\\377\\r\\n\\n'"_s);
    // The length 7 is given explicitly because the literal holds a NUL, and without the length the
    // QByteArray would end at "a".
    QCOMPARE(result.output, QByteArray("a\0b\xff\r\n\n", 7));
}

void ChildProcessTest::keepsLongOutputWhole()
{
    // Many reads' worth, of a size no read boundary divides, printed in
    // pieces so that reads come back short as well as full.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // This is 3,145,728 + 4,099 = 3,149,827 bytes.
    QByteArray content(3 * 1024 * 1024 + 4099, Qt::Uninitialized);
    // A fixed seed makes the content the same on every run, so a failure can be reproduced.
    QRandomGenerator random(31337);
    for (char &byte : content)
        byte = char(random.bounded(256));
    QFile file(directory.filePath(u"content"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();

    // The word after the -c script becomes $0, the file name. dd copies the first 5 × 40000 =
    // 200000 bytes, and after the pause tail -c +200001 prints from byte 200001 (counting from 1).
    // Together they print the file exactly once.
    const QStringList command{
        u"/bin/sh"_s, u"-c"_s,
        u"dd if=\"$0\" bs=40000 count=5 2>/dev/null; sleep 0.1; tail -c +200001 \"$0\""_s,
        file.fileName()};
    const auto result = RunToEnd::run(command, ChildProcess::ErrorStream::Discarded);
    QVERIFY(result.started);
    // Sizes are compared first so a mismatch reports the two lengths; the byte comparison uses
    // QVERIFY so several megabytes are never printed.
    QCOMPARE(result.output.size(), content.size());
    QVERIFY(result.output == content);

    // Through a sink the same bytes come in pieces, in order, and nothing is kept.
    QByteArray pieces;
    int count = 0;
    ChildProcess streamed =
        ChildProcess::start(command, {ChildProcess::ErrorStream::Discarded, std::nullopt, {}});
    QVERIFY(streamed.started());
    streamed.read([&](QByteArrayView piece) {
        pieces.append(piece);
        ++count;
    });
    streamed.wait();
    QCOMPARE(pieces.size(), content.size());
    QVERIFY(pieces == content);
    // More than one call proves the sink received the output piece by piece rather than all at
    // once.
    QVERIFY(count > 1);
}

void ChildProcessTest::replacesEnvironmentWhenGiven()
{
    // The variable is set in the test's own environment, so its absence from env's output shows
    // that the given list replaced the environment rather than extending it.
    qputenv("TARNWICK_PROBE", "leaked");
    const auto result = RunToEnd::run({u"/usr/bin/env"_s}, ChildProcess::ErrorStream::SameAsOutput,
                                      QStringList{u"PATH=/usr/bin:/bin"_s, u"LANG=en_US.UTF-8"_s});
    QCOMPARE(result.output, QByteArray("PATH=/usr/bin:/bin\nLANG=en_US.UTF-8\n"));

    const auto none =
        RunToEnd::run({u"/usr/bin/env"_s}, ChildProcess::ErrorStream::SameAsOutput, QStringList{});
    QVERIFY(none.started);
    QCOMPARE(none.output, QByteArray());
}

void ChildProcessTest::inheritsEnvironmentOtherwise()
{
    qputenv("TARNWICK_PROBE", "inherited value");
    const auto result = RunToEnd::run({u"/usr/bin/env"_s}, ChildProcess::ErrorStream::SameAsOutput);
    // Splitting into lines means the match must be a whole line.
    QVERIFY(result.output.split('\n').contains("TARNWICK_PROBE=inherited value"));
}

void ChildProcessTest::reportsLaunchFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");

    // Each reason is the system's text for the exec error: a missing file, and a directory that
    // cannot be executed.
    QTest::newRow("missing") << u"/nonexistent/pkexec"_s << u"No such file or directory"_s;
    QTest::newRow("a folder") << u"/tmp"_s << u"Permission denied"_s;
    // A bare name is not looked up on PATH, so "sh" is reported missing even though /bin/sh
    // exists.
    QTest::newRow("not absolute is not searched") << u"sh"_s << u"No such file or directory"_s;
}

void ChildProcessTest::reportsLaunchFailure()
{
    QFETCH(QString, program);
    QFETCH(QString, reason);
    const auto result = RunToEnd::run({program, u"x"_s}, ChildProcess::ErrorStream::SameAsOutput);
    QVERIFY(!result.started);
    QCOMPARE(result.output, QByteArray());
    QCOMPARE(result.error, u"Could not start "_s + program + u": "_s + reason);
}

void ChildProcessTest::leavesNoDescriptorsOpen()
{
    // Counts the entries under /proc/self/fd. The descriptor QDir uses to list them is counted
    // both times, so it cancels out.
    const auto openDescriptors = [] {
        return QDir(u"/proc/self/fd"_s)
            .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    const qsizetype before = openDescriptors();
    // Each round has one successful and one failed launch, so a single descriptor lost per run
    // would raise the count by at least 20.
    for (int run = 0; run < 20; ++run) {
        shell(u"echo x"_s);
        RunToEnd::run({u"/nonexistent"_s}, ChildProcess::ErrorStream::Discarded);
    }
    QCOMPARE(openDescriptors(), before);
}

void ChildProcessTest::handsChildOnlyWhatItIsGiven()
{
    // Descriptors the app inherited from its shell, without close-on-exec.
    int planted[2];
    // Opened without O_CLOEXEC, these stand in for inherited descriptors that the child must still
    // not receive.
    QCOMPARE(::pipe(planted), 0);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // This descriptor has O_CLOEXEC yet is handed over explicitly, and the child sees it as
    // descriptor 3.
    const int handed =
        ::open(QFile::encodeName(directory.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(handed >= 0);

    // The shell's own descriptors: the standard three and what it was handed.
    ChildProcess child =
        ChildProcess::start({u"/bin/sh"_s, u"-c"_s, u"ls /proc/$$/fd; readlink /proc/$$/fd/3"_s},
                            {ChildProcess::ErrorStream::SameAsOutput, std::nullopt, {handed}});
    ::close(planted[0]);
    ::close(planted[1]);
    ::close(handed);
    QVERIFY(child.started());
    QByteArray output;
    child.read([&output](QByteArrayView piece) { output.append(piece); });
    child.wait();
    // $$ is the shell's pid, so ls, a separate process, lists the shell's descriptors: exactly 0
    // to 3, with 3 resolving to the temporary directory.
    QCOMPARE(output, "0\n1\n2\n3\n" + QFile::encodeName(directory.path()) + '\n');
}

QTEST_GUILESS_MAIN(ChildProcessTest)
#include "ChildProcessTest.moc"
