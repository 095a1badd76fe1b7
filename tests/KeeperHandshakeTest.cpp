// The report the run keeper leaves the app: what a keeper writes must read
// back as written, and anything else, as what a keeper killed mid-way could
// leave, must read as no report at all.

#include "runner/KeeperHandshake.h"

#include <QTest>
#include <csignal>

using KeeperHandshake::Report;

// Lets QTest data columns hold a Report; only Report itself is used as a column here.
Q_DECLARE_METATYPE(Report)
Q_DECLARE_METATYPE(std::optional<Report>)

class KeeperHandshakeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackWhatIsWritten_data();
    void readsBackWhatIsWritten();
    void refusesWhatNoKeeperWrites_data();
    void refusesWhatNoKeeperWrites();
};

void KeeperHandshakeTest::readsBackWhatIsWritten_data()
{
    QTest::addColumn<Report>("report");

    QTest::newRow("could not start") << Report{Report::Kind::StartFailed, ENOENT, 0, 0, false};
    QTest::newRow("ended with status 0") << Report{};
    // The status is a raw wait status: exit code 3 sits in the second byte, giving 768, while a
    // signal death is the signal number itself.
    QTest::newRow("ended with status 3") << Report{Report::Kind::Ended, 0, 3 << 8, 0, false};
    QTest::newRow("ended by a signal") << Report{Report::Kind::Ended, 0, SIGKILL, 0, false};
    // 2^40 + 7 = 1099511627783 needs more than 32 bits, so the count must survive encoding as a
    // 64-bit number.
    QTest::newRow("output left out, late output dropped")
        << Report{Report::Kind::Ended, 0, 0, (qint64(1) << 40) + 7, true};
}

void KeeperHandshakeTest::readsBackWhatIsWritten()
{
    QFETCH(Report, report);
    const std::string text = KeeperHandshake::encode(report);
    // Each encoded report ends in one newline, which decode requires, as the "no line end" row
    // shows.
    QCOMPARE(text.back(), '\n');
    QVERIFY(KeeperHandshake::decode(text) == report);
}

void KeeperHandshakeTest::refusesWhatNoKeeperWrites_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("nothing") << QByteArray();
    // The refused rows outline the accepted shape: "ended", three numbers split by single blanks,
    // the last a 0 or 1 flag, then one newline.
    QTest::newRow("cut short") << QByteArray("ended 0 0");
    QTest::newRow("cut short in a number") << QByteArray("ended 0 12");
    QTest::newRow("no line end") << QByteArray("ended 0 0 0");
    QTest::newRow("two reports") << QByteArray("ended 0 0 0\nended 0 0 0\n");
    QTest::newRow("a word too many") << QByteArray("ended 0 0 0 0\n");
    QTest::newRow("not a number") << QByteArray("ended 0 x 0\n");
    QTest::newRow("negative count") << QByteArray("ended 0 -1 0\n");
    QTest::newRow("a flag that is no flag") << QByteArray("ended 0 0 2\n");
    QTest::newRow("two blanks") << QByteArray("ended  0 0 0\n");
    QTest::newRow("unknown kind") << QByteArray("started 0\n");
    // A start failure must carry its error number.
    QTest::newRow("start failure without error") << QByteArray("start-failed\n");
}

void KeeperHandshakeTest::refusesWhatNoKeeperWrites()
{
    QFETCH(QByteArray, text);
    // Refused text must give no report at all, never a partly filled one.
    QVERIFY(!KeeperHandshake::decode(text.toStdString()));
}

QTEST_GUILESS_MAIN(KeeperHandshakeTest)
#include "KeeperHandshakeTest.moc"
