/*
 * Tests for SetupView, the model behind a form of actions, driven through its public calls and
 * signals with QtTest. The first group of slots checks form state alone: which task is selected,
 * the values reset seeds, how discovered addresses prefill origin and bind, and which actions ask
 * for confirmation. The second group runs actions and address discovery against a FakeProgram, in
 * a fresh TestFolder per test. cleanup() waits until no process mentions that folder, so a run
 * that leaves a process behind fails the test that started it. Results reach the view later,
 * through a hand-back, so these tests wait with QTRY_ and signal spies rather than reading results
 * at once.
 */
#include "form/SetupView.h"

#include "FakeProgram.h"
#include "Processes.h"
#include "ScopedVariable.h"
#include "ScriptedChooser.h"
#include "TestFolder.h"
#include "TestForms.h"
#include "TestServices.h"
#include "UnprivilegedElevation.h"
#include "runner/RunOutcome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

using namespace Qt::StringLiterals;

using Values = QMap<QString, QString>;
// QTest::addColumn and QFETCH only take types known to the meta-type system, so the list of
// addresses and the optional chooser answer used as data columns must be declared here.
Q_DECLARE_METATYPE(QList<LocalAddress>)
Q_DECLARE_METATYPE(std::optional<QString>)

class SetupViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // These cases only drive form state; none of them starts a run, so they end without waiting on
    // any program.
    void startsWithInitialState();
    void task_data();
    void task();
    void resetSeedsDefaults();
    void resetForgetsTypedValuesAndSharedKeys();
    void fieldValueReadsAndWrites();
    void signalsNameWhatChanged();
    void prefill_data();
    void prefill();
    void prefillKeepsOriginTypedBeforeDiscovery();
    void confirmationRule_data();
    void confirmationRule();
    void confirmationMessage_data();
    void confirmationMessage();

    // QtTest calls init before every test slot and cleanup after it, the form-state slots above
    // included, so each test gets its own folder and its own check for leftover processes.
    void init();
    void cleanup();
    // From here on, runs and discoveries go to a FakeProgram through makeView, and results arrive
    // asynchronously.
    void performRunsInBackgroundAndHandsBack();
    void showsProgressBesideTheResult();
    void endingText_data();
    void endingText();
    void performSendsSnapshotAndLeavesFormAlone();
    void performReportsFailureAndEndsBusy_data();
    void performReportsFailureAndEndsBusy();
    void handBackIsDroppedWhenViewIsGone();
    void runsDoNotWaitForEachOther();
    void outputHeldOpenKeepsOnlyItsRunBusyForAWhile();
    void manyRunsLeaveNothingBehind();
    void discoveryReplacesAddressesAndPrefills();
    void failedDiscoveryChangesNothing_data();
    void failedDiscoveryChangesNothing();
    void discoveryEndsWithItsView();
    void browse_data();
    void browse();

private:
    std::unique_ptr<SetupView> makeView(const FakeProgram &program, QList<Operation> tasks = {});

    // Made anew in init and dropped in cleanup; request folders are listed in it to check that
    // each run removes its own.
    std::unique_ptr<TestFolder> m_folder;
};

namespace {

using TestForms::form;

// Two IPv4 and two IPv6 addresses, so the prefill cases can offer none, one or two of each family;
// each gives the origin, the bind address and an interface name, in that order.
const LocalAddress v4{u"http://192.168.1.20:8080"_s, u"192.168.1.20"_s, u"en0"_s};
const LocalAddress v4b{u"http://10.0.0.2:8080"_s, u"10.0.0.2"_s, u"en1"_s};
const LocalAddress v6{u"http://[fd00::5]:8080"_s, u"fd00::5"_s, u"en0"_s};
const LocalAddress v6b{u"http://[fd00::6]:8080"_s, u"fd00::6"_s, u"en2"_s};

} // namespace

void SetupViewTest::startsWithInitialState()
{
    // The program path is never run here; only the state a new view starts with is checked.
    SetupView view({form(u"status"_s), form(u"backup"_s)},
                   TestServices::forProgram(u"/opt/tarnwick program"_s));
    QCOMPARE(view.selected(), u"status"_s);
    QVERIFY(view.addresses().isEmpty());
    QVERIFY(view.values().isEmpty());
    QCOMPARE(view.result(), QString());
    QVERIFY(!view.busy());
    QVERIFY(!view.confirm());

    // With no forms at all, the selection still names setup-lan, and task() falls back to a
    // default-constructed Operation.
    SetupView empty({}, TestServices::unused());
    QCOMPARE(empty.selected(), u"setup-lan"_s);
    QCOMPARE(empty.task(), Operation{});
}

void SetupViewTest::task_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("expected");

    QTest::newRow("first") << u"a"_s << 0;
    QTest::newRow("second") << u"b"_s << 1;
    // task() picks the first form whose id equals the selection; with none equal it falls back to
    // the first form, and "B" does not match "b".
    QTest::newRow("unknown id gives the first form") << u"zzz"_s << 0;
    QTest::newRow("ids compare exactly") << u"B"_s << 0;
    // The two "c" forms differ only by their rows, so comparing with tasks.at(2) tells them apart:
    // the first of them wins.
    QTest::newRow("two forms share an id: the first") << u"c"_s << 2;
}

void SetupViewTest::task()
{
    QFETCH(QString, selected);
    QFETCH(int, expected);
    const QList<Operation> tasks{form(u"a"_s), form(u"b"_s), form(u"c"_s, {{u"one"_s, u"One"_s}}),
                                 form(u"c"_s, {{u"two"_s, u"Two"_s}})};
    SetupView view(tasks, TestServices::unused());
    view.setSelected(selected);
    QCOMPARE(view.task(), tasks.at(expected));
}

void SetupViewTest::resetSeedsDefaults()
{
    // Rows are given as key, label, kind and default; a default of alternatives split by "|" seeds
    // the first one, so "8080|8443" gives 8080 and "member|guest" gives member, and a row with no
    // default gets an empty value.
    SetupView view(
        {form(u"invite-person"_s, {{u"port"_s, u"Port"_s, u"text"_s, u"8080|8443"_s},
                                   {u"name"_s, u"Name"_s},
                                   {u"role"_s, u"Role"_s, u"choice"_s, u"member|guest"_s}})},
        TestServices::unused());
    view.reset();
    QCOMPARE(view.values(),
             (Values{{u"port"_s, u"8080"_s}, {u"name"_s, QString()}, {u"role"_s, u"member"_s}}));
    QCOMPARE(view.result(), QString());

    SetupView noRows({form(u"status"_s)}, TestServices::unused());
    // A key set by hand but absent from the form's rows is dropped by reset, so a form without
    // rows ends with no values at all.
    noRows.setFieldValue(u"stale"_s, u"x"_s);
    noRows.reset();
    QVERIFY(noRows.values().isEmpty());
}

void SetupViewTest::resetForgetsTypedValuesAndSharedKeys()
{
    SetupView view(
        {form(u"a"_s, {{u"id"_s, u"Id"_s, u"text"_s, u"first"_s}, {u"note"_s, u"Note"_s}}),
         form(u"b"_s, {{u"id"_s, u"Id"_s}})},
        TestServices::unused());
    view.reset();
    view.setFieldValue(u"id"_s, u"typed"_s);
    view.setFieldValue(u"note"_s, u"typed"_s);

    // Form b shares the key "id" but has no default for it: reset seeds b's rows afresh rather
    // than keeping the typed value, and drops "note", which b lacks.
    view.setSelected(u"b"_s);
    view.reset();
    QCOMPARE(view.values(), (Values{{u"id"_s, QString()}}));

    // Back on form a, its catalogue default for id comes back; nothing typed before survives the
    // two resets.
    view.setSelected(u"a"_s);
    view.reset();
    QCOMPARE(view.values(), (Values{{u"id"_s, u"first"_s}, {u"note"_s, QString()}}));
}

void SetupViewTest::fieldValueReadsAndWrites()
{
    SetupView view({form(u"a"_s)}, TestServices::unused());
    // Reading a missing key gives an empty string but does not add the key; only setFieldValue
    // does, even with an empty value.
    QCOMPARE(view.fieldValue(u"absent"_s), QString());
    QVERIFY(!view.values().contains(u"absent"_s));

    view.setFieldValue(u"absent"_s, QString());
    QVERIFY(view.values().contains(u"absent"_s));
    QCOMPARE(view.fieldValue(u"absent"_s), QString());

    // Values are kept verbatim, with line breaks, quotes and non-ASCII characters.
    view.setFieldValue(u"k"_s, u"line 1\nline \"2\" \u00e9"_s);
    QCOMPARE(view.fieldValue(u"k"_s), u"line 1\nline \"2\" \u00e9"_s);
    view.setFieldValue(u"k"_s, QString());
    // The fallback "missing" would show if clearing the value removed the key: setting it empty
    // keeps the key with an empty value.
    QCOMPARE(view.values().value(u"k"_s, u"missing"_s), QString());
}

void SetupViewTest::signalsNameWhatChanged()
{
    SetupView view(
        {form(u"setup-lan"_s, {{u"origin"_s, u"Origin"_s, u"lan-address"_s}}), form(u"b"_s)},
        TestServices::unused());
    QSignalSpy reset(&view, &SetupView::valuesReset);
    QSignalSpy changed(&view, &SetupView::valueChanged);
    QSignalSpy selected(&view, &SetupView::selectedChanged);
    QSignalSpy addresses(&view, &SetupView::addressesChanged);
    QSignalSpy confirm(&view, &SetupView::confirmChanged);

    // reset reports itself with one valuesReset and no valueChanged per field.
    view.reset();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(changed.size(), 0);

    view.setFieldValue(u"origin"_s, u"x"_s);
    // Setting the same value again is not reported, so two identical writes give one signal.
    view.setFieldValue(u"origin"_s, u"x"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"origin"_s);

    // A discovery result fills origin and bind, each reported on its own.
    view.setFieldValue(u"origin"_s, QString());
    // Emptying origin above was itself reported; clearing the spy leaves only what prefill
    // reports.
    changed.clear();
    // setAddresses only stores the list and signals it; the fill comes from the explicit prefill
    // call, which reports origin first and then bind.
    view.setAddresses({v4});
    view.prefill();
    QCOMPARE(addresses.size(), 1);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), u"origin"_s);
    QCOMPARE(changed.at(1).at(0).toString(), u"bind"_s);

    // setup-lan is already selected, so selecting it again emits nothing.
    view.setSelected(u"setup-lan"_s);
    QCOMPARE(selected.size(), 0);
    view.setSelected(u"b"_s);
    QCOMPARE(selected.size(), 1);

    // As with values, a second setConfirm with the same value is not signalled.
    view.setConfirm(true);
    view.setConfirm(true);
    QCOMPARE(confirm.size(), 1);
    QVERIFY(view.confirm());
}

void SetupViewTest::prefill_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QList<LocalAddress>>("addresses");
    QTest::addColumn<Values>("before");
    QTest::addColumn<Values>("after");

    // The form rows are left out here, so before and after list exactly the keys the test sets and
    // the keys prefill adds.
    const Values empty{{u"origin"_s, QString()}, {u"bind"_s, QString()}};
    const Values filled4{{u"origin"_s, v4.origin}, {u"bind"_s, v4.bind}};

    // A single IPv4 address wins whatever IPv6 addresses come with it and wherever it stands in
    // the list.
    QTest::newRow("one v4 after a v6") << u"setup-lan"_s << QList{v6, v4} << empty << filled4;
    QTest::newRow("one v4 before a v6") << u"setup-lan"_s << QList{v4, v6} << empty << filled4;
    QTest::newRow("one v4 among several v6")
        << u"setup-lan"_s << QList{v6, v4, v6b} << empty << filled4;
    // With two IPv4 addresses no choice is made, even though an IPv6 one is there too; a lone IPv6
    // address is used only when there is no IPv4 at all.
    QTest::newRow("two v4: no fill") << u"setup-lan"_s << QList{v4, v4b, v6} << empty << empty;
    QTest::newRow("one v6 alone is filled")
        << u"setup-lan"_s << QList{v6} << empty
        << Values{{u"origin"_s, v6.origin}, {u"bind"_s, v6.bind}};
    QTest::newRow("two v6: no fill") << u"setup-lan"_s << QList{v6, v6b} << empty << empty;
    QTest::newRow("no addresses") << u"setup-lan"_s << QList<LocalAddress>{} << empty << empty;
    QTest::newRow("configure-lan too") << u"configure-lan"_s << QList{v4} << empty << filled4;
    // Only setup-lan and configure-lan are prefilled; other forms get no origin or bind keys
    // added.
    QTest::newRow("other form: no keys added") << u"status"_s << QList{v4} << Values{} << Values{};
    QTest::newRow("origin absent counts as none")
        << u"setup-lan"_s << QList{v4} << Values{{u"name"_s, u"n"_s}}
        << Values{{u"name"_s, u"n"_s}, {u"origin"_s, v4.origin}, {u"bind"_s, v4.bind}};
    // A non-empty origin is kept, and bind with it; an empty origin replaces bind as well,
    // whatever bind held.
    QTest::newRow("non-empty origin is never overwritten")
        << u"setup-lan"_s << QList{v4} << Values{{u"origin"_s, u"typed"_s}, {u"bind"_s, u"b"_s}}
        << Values{{u"origin"_s, u"typed"_s}, {u"bind"_s, u"b"_s}};
    QTest::newRow("bind is replaced together with origin")
        << u"setup-lan"_s << QList{v4}
        << Values{{u"origin"_s, QString()}, {u"bind"_s, u"0.0.0.0"_s}} << filled4;
    // "Setup-lan" is a form of its own in prefill(), so selecting it works, yet it is not
    // prefilled: the id is compared case by case.
    QTest::newRow("the selection is compared exactly")
        << u"Setup-lan"_s << QList{v4} << empty << empty;
}

void SetupViewTest::prefill()
{
    QFETCH(QString, selected);
    QFETCH(QList<LocalAddress>, addresses);
    QFETCH(Values, before);
    QFETCH(Values, after);

    SetupView view(
        {form(u"setup-lan"_s), form(u"configure-lan"_s), form(u"status"_s), form(u"Setup-lan"_s)},
        TestServices::unused());
    view.setSelected(selected);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        view.setFieldValue(it.key(), it.value());
    view.setAddresses(addresses);
    view.prefill();
    QCOMPARE(view.values(), after);
    // prefill leaves the address list as it was set, whether or not it filled anything.
    QCOMPARE(view.addresses(), addresses);
}

void SetupViewTest::prefillKeepsOriginTypedBeforeDiscovery()
{
    // The catalogue default of an origin row counts as an origin; an origin
    // row without default is filled.
    SetupView withDefault(
        {form(u"setup-lan"_s, {{u"origin"_s, u"Origin"_s, u"lan-address"_s, u"http://server:80"_s},
                               {u"bind"_s, u"Bind"_s}})},
        TestServices::unused());
    // Addresses are known before reset, yet the origin keeps its catalogue default and bind stays
    // empty: a default counts as an origin already given.
    withDefault.setAddresses({v4});
    withDefault.reset();
    QCOMPARE(withDefault.fieldValue(u"origin"_s), u"http://server:80"_s);
    QCOMPARE(withDefault.fieldValue(u"bind"_s), QString());

    SetupView view({form(u"setup-lan"_s, {{u"origin"_s, u"Origin"_s, u"lan-address"_s},
                                          {u"bind"_s, u"Bind"_s, u"text"_s, u"0.0.0.0"_s}})},
                   TestServices::unused());
    view.reset();
    QCOMPARE(view.fieldValue(u"bind"_s), u"0.0.0.0"_s);
    view.setFieldValue(u"origin"_s, u"http://typed"_s);
    view.setAddresses({v4});
    view.prefill();
    QCOMPARE(view.values(), (Values{{u"origin"_s, u"http://typed"_s}, {u"bind"_s, u"0.0.0.0"_s}}));

    // Once the address is known, picking the form anew fills it in.
    view.setFieldValue(u"origin"_s, QString());
    // reset seeds the empty origin from the row, then fills both fields from the address already
    // known, with no call to prefill.
    view.reset();
    QCOMPARE(view.values(), (Values{{u"origin"_s, v4.origin}, {u"bind"_s, v4.bind}}));
}

void SetupViewTest::confirmationRule_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("asks");

    // A form asks for confirmation when its id starts with "revoke-", compared case by case, or
    // when it is exactly reinstate-person.
    QTest::newRow("revoke-person") << u"revoke-person"_s << true;
    QTest::newRow("revoke-invitation") << u"revoke-invitation"_s << true;
    QTest::newRow("the prefix itself") << u"revoke-"_s << true;
    QTest::newRow("prefix in other case") << u"Revoke-person"_s << false;
    QTest::newRow("prefix not at start") << u"x-revoke-person"_s << false;
    QTest::newRow("prefix without hyphen") << u"revoke"_s << false;
    QTest::newRow("reinstate-person") << u"reinstate-person"_s << true;
    // reinstate-person must match whole: a trailing blank or an extra letter is enough to skip
    // confirmation.
    QTest::newRow("reinstate-person and a blank") << u"reinstate-person "_s << false;
    QTest::newRow("reinstate-persons") << u"reinstate-persons"_s << false;
    QTest::newRow("invite-person") << u"invite-person"_s << false;
    QTest::newRow("status") << u"status"_s << false;
}

void SetupViewTest::confirmationRule()
{
    QFETCH(QString, id);
    QFETCH(bool, asks);
    QCOMPARE(SetupView::needsConfirmation(id), asks);
}

void SetupViewTest::confirmationMessage_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("message");

    // For reinstate-person the message is id, role and buildings, in that order, joined by line
    // breaks; missing keys add no line, an empty value adds an empty line.
    QTest::newRow("reinstate: three lines")
        << u"reinstate-person"_s
        << Values{{u"id"_s, u"p-1"_s}, {u"role"_s, u"guest"_s}, {u"buildings"_s, u"A\nB"_s}}
        << u"p-1\nguest\nA\nB"_s;
    QTest::newRow("reinstate: missing role adds no line")
        << u"reinstate-person"_s << Values{{u"id"_s, u"p-1"_s}, {u"buildings"_s, u"A"_s}}
        << u"p-1\nA"_s;
    QTest::newRow("reinstate: empty role is an empty line")
        << u"reinstate-person"_s
        << Values{{u"id"_s, u"p-1"_s}, {u"role"_s, QString()}, {u"buildings"_s, u"A"_s}}
        << u"p-1\n\nA"_s;
    QTest::newRow("reinstate: none of the keys")
        << u"reinstate-person"_s << Values{{u"other"_s, u"x"_s}} << QString();
    // For a revoke form the message is the id alone; other values are left out, and without an id
    // it is empty.
    QTest::newRow("revoke: the id")
        << u"revoke-person"_s << Values{{u"id"_s, u"p-7"_s}, {u"role"_s, u"guest"_s}} << u"p-7"_s;
    QTest::newRow("revoke: no id") << u"revoke-invitation"_s << Values{} << QString();
}

void SetupViewTest::confirmationMessage()
{
    QFETCH(QString, selected);
    QFETCH(Values, values);
    QFETCH(QString, message);

    SetupView view(
        {form(u"reinstate-person"_s), form(u"revoke-person"_s), form(u"revoke-invitation"_s)},
        TestServices::unused());
    view.setSelected(selected);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        view.setFieldValue(it.key(), it.value());
    QCOMPARE(view.confirmationMessage(), message);
}

// Runs against a fake program without asking for rights, with request
// folders made in a temporary folder of the test's own.
std::unique_ptr<SetupView> SetupViewTest::makeView(const FakeProgram &program,
                                                   QList<Operation> tasks)
{
    // With no forms given, a LAN form with origin and bind rows and an invitation form whose name
    // has a default, so runs have values to send.
    if (tasks.isEmpty())
        tasks = {form(u"setup-lan"_s,
                      {{u"origin"_s, u"Origin"_s, u"lan-address"_s}, {u"bind"_s, u"Bind"_s}}),
                 form(u"invite-person"_s, {{u"name"_s, u"Name"_s, u"text"_s, u"Ada"_s}})};
    return std::make_unique<SetupView>(tasks, TestServices::forProgram(program.directory()));
}

void SetupViewTest::init()
{
    // Created before every test; cleanup checks it for leftover request folders and leftover
    // processes.
    m_folder = std::make_unique<TestFolder>(TestFolder::Tmpdir::Set);
    QVERIFY(m_folder->isValid());
}

void SetupViewTest::cleanup()
{
    // Run keepers name their request folders in it.
    QCOMPARE(Processes::awaitNoneMentioning(m_folder->path()), QList<qint64>{});
    // Dropped only after the check, so a process still mentioning the path fails the test that
    // left it.
    m_folder.reset();
}

void SetupViewTest::performRunsInBackgroundAndHandsBack()
{
    FakeProgram program;
    // The pause keeps the run going long enough to check the state while busy.
    program.setManageScript("sleep 0.2; printf 'Tarnwick invite http://x/1\\nbye\\n'");
    auto view = makeView(program);
    view->reset();
    QSignalSpy busy(view.get(), &SetupView::busyChanged);
    QSignalSpy result(view.get(), &SetupView::resultChanged);

    // perform returns at once: busy is set and the result shows the placeholder straight away.
    view->perform();
    QVERIFY(view->busy());
    QCOMPARE(view->result(), u"Working\u2026"_s);
    // The placeholder is "Working" and an ellipsis: 7 bytes for the letters plus 3 for U+2026 in
    // UTF-8 make 10, so the ellipsis is one character and not three dots.
    QCOMPARE(view->result().toUtf8().size(), 10);
    QCOMPARE(view->invitation(), std::nullopt);

    QTRY_VERIFY(!view->busy());
    QCOMPARE(view->result(), u"Tarnwick invite http://x/1\nbye\n"_s);
    // The invitation is the invitation line of the output, without its line end and without the
    // lines after it.
    QCOMPARE(view->invitation(), std::optional(u"Tarnwick invite http://x/1"_s));
    // busy and result each change twice, once as the run starts and once when its hand-back
    // arrives.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(result.size(), 2);
    QCOMPARE(m_folder->requestFolders(), QStringList{});
}

void SetupViewTest::showsProgressBesideTheResult()
{
    // A line, a pause, another line: the first line and a growing time are
    // shown while the result still says "Working…", then the output as it
    // was printed, and how the run ended.
    FakeProgram program;
    // The 2.5 s pause lets the elapsed time reach 0:02 while the first line is already shown; exit
    // status 3 picks the failure wording.
    program.setManageScript("echo 'Copying the database'; sleep 2.5; echo 'All done'; exit 3");
    auto view = makeView(program);
    view->reset();
    QCOMPARE(view->status(), QString());
    view->perform();
    // The elapsed time is set as soon as perform returns, before any output comes.
    QCOMPARE(view->status(), u"Running for 0:00"_s);
    QTRY_COMPARE(view->latestLine(), u"Copying the database"_s);
    QCOMPARE(view->result(), u"Working\u2026"_s);
    // The time counts in whole seconds, so 2.5 s shows as 0:02; the longer timeout covers the
    // pause.
    QTRY_COMPARE_WITH_TIMEOUT(view->status(), u"Running for 0:02"_s, 5000);
    QCOMPARE(view->latestLine(), u"Copying the database"_s);
    QVERIFY(view->busy());
    QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), 10000);
    QCOMPARE(view->result(), u"Copying the database\nAll done\n"_s);
    QCOMPARE(view->status(), u"Ended with exit status 3 after 0:02."_s);
    // Once the run ends, the full output moves into the result and the latest line is cleared.
    QCOMPARE(view->latestLine(), QString());

    // Another form starts afresh.
    view->setSelected(u"invite-person"_s);
    // reset clears the ending text left by the previous run.
    view->reset();
    QCOMPARE(view->status(), QString());
}

void SetupViewTest::endingText_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("leftOut");
    QTest::addColumn<bool>("late");
    QTest::addColumn<QString>("text");

    using Ending = RunOutcome::Ending;
    // Every row passes 65,400 ms to endingText; 65 whole seconds show as 1:05.
    QTest::newRow("finished") << int(Ending::Exited) << 0 << qint64(0) << false
                              << u"Finished in 1:05."_s;
    QTest::newRow("failed") << int(Ending::Exited) << 3 << qint64(0) << false
                            << u"Ended with exit status 3 after 1:05."_s;
    // SIGKILL is signal 9 on Linux; the text gives its number and its name.
    QTest::newRow("signal") << int(Ending::Signalled) << int(SIGKILL) << qint64(0) << false
                            << u"Ended by signal 9 (Killed) after 1:05."_s;
    QTest::newRow("keeper died")
        << int(Ending::KeeperDied) << 0 << qint64(0) << false
        << u"Cut short after 1:05: the program that saw the action through ended unexpectedly, "
           u"so the rest of the output is not shown."_s;
    // When authentication fails or is refused, the ending text gives no time: nothing ran.
    QTest::newRow("cancelled") << int(Ending::AuthenticationCancelled) << 126 << qint64(0) << false
                               << u"Authentication was cancelled; nothing ran."_s;
    QTest::newRow("refused") << int(Ending::AuthenticationRefused) << 127 << qint64(0) << false
                             << u"Authentication failed or was refused; nothing ran."_s;
    QTest::newRow("no agent")
        << int(Ending::NoAuthenticationAgent) << 127 << qint64(0) << false
        << u"Nothing ran: no authentication agent was there to ask for the password. Run the app "
           u"in a desktop session, or start a polkit authentication agent, and try again."_s;
    QTest::newRow("launcher") << int(Ending::LauncherRefused) << 2 << qint64(0) << false
                              << u"The launcher refused the request; nothing ran. Its reason is "
                                 u"in the output."_s;
    // 1234567 left-out bytes print with thousands separators as 1,234,567; the late-output flag
    // adds its own sentence after the bound's.
    QTest::newRow("output bound and late output")
        << int(Ending::Exited) << 0 << qint64(1234567) << true
        << u"Finished in 1:05. Cut short: only the first 16 MiB of output are shown; 1,234,567 "
           u"more bytes were left out. Something the action started went on printing after it "
           u"ended; what it printed more than 30 seconds later is not shown."_s;
}

void SetupViewTest::endingText()
{
    QFETCH(int, ending);
    QFETCH(int, code);
    QFETCH(qint64, leftOut);
    QFETCH(bool, late);
    QFETCH(QString, text);
    // The first member is left empty; only the ending, the code, the bytes left out and the late
    // flag shape the text.
    const RunOutcome outcome{{}, RunOutcome::Ending(ending), code, leftOut, late};
    QCOMPARE(SetupView::endingText(outcome, 65'400), text);
}

void SetupViewTest::performSendsSnapshotAndLeavesFormAlone()
{
    FakeProgram program;
    // The script prints the request file it is handed, so the result is the request as JSON.
    program.setManageScript("sleep 0.3; cat \"$1\"");
    auto view = makeView(program);
    view->setSelected(u"invite-person"_s);
    view->reset();
    // Addresses are known, but invite-person is not a LAN form, so nothing is prefilled.
    view->setAddresses({v4});
    view->setFieldValue(u"extra"_s, u"kept"_s);
    const Values before = view->values();

    // The values are taken at this call; the edit just below comes too late for this run.
    view->perform();
    // Edits made while the run is under way do not reach its request.
    view->setFieldValue(u"name"_s, u"changed"_s);
    QTRY_VERIFY(!view->busy());

    const QJsonObject request = QJsonDocument::fromJson(view->result().toUtf8()).object();
    QCOMPARE(request.value(u"action"_s).toString(), u"invite-person"_s);
    QCOMPARE(request.value(u"values"_s).toObject().toVariantMap().size(), before.size());
    // The request still carries the name's default, not "changed".
    QCOMPARE(request.value(u"values"_s).toObject().value(u"name"_s).toString(), u"Ada"_s);
    QCOMPARE(request.value(u"values"_s).toObject().value(u"extra"_s).toString(), u"kept"_s);
    // The run neither reseeds nor prefills nor rediscovers.
    QCOMPARE(view->fieldValue(u"name"_s), u"changed"_s);
    QCOMPARE(view->fieldValue(u"extra"_s), u"kept"_s);
    QVERIFY(!view->values().contains(u"origin"_s));
    QCOMPARE(view->addresses(), QList{v4});
    // No discovery was started by the run: the fake recorded no arguments for its listing script.
    QVERIFY(program.recordedArguments(u"tarnwick.mjs"_s).isEmpty());
}

void SetupViewTest::performReportsFailureAndEndsBusy_data()
{
    QTest::addColumn<QString>("temporary");
    QTest::addColumn<QString>("result");

    // A relative name is joined to the test folder below, so the path does not exist; %1 stands
    // for that path in the expected text.
    QTest::newRow("temporary folder missing")
        << u"missing"_s
        << u"Could not create the request folder: the temporary folder %1 does not exist"_s;
    // sysfs takes no new folders, not even from root.
    QTest::newRow("temporary folder takes no new folders")
        << u"/sys"_s << u"Could not create the request folder /sys/%2: Operation not permitted"_s;
}

void SetupViewTest::performReportsFailureAndEndsBusy()
{
    QFETCH(QString, temporary);
    QFETCH(QString, result);
    const QString path =
        QDir::isAbsolutePath(temporary) ? temporary : m_folder->filePath(temporary);
    FakeProgram program;
    auto view = makeView(program);
    // TMPDIR is set after the view is made and before perform, so the request folder's place is
    // read when the run starts.
    const ScopedVariable tmpdir("TMPDIR", QFile::encodeName(path));
    view->perform();
    QTRY_VERIFY(!view->busy());
    // The folder's name is a fresh UUID; take it from the text.
    const QString name = view->result().section(u'/', -1).section(u':', 0, 0);
    QCOMPARE(view->result(), QString(result).replace(u"%1"_s, path).replace(u"%2"_s, name));
    // The folder failed, so the action never started and got no request.
    QVERIFY(program.recordedRequest(u"manage.mjs"_s).isEmpty());
}

void SetupViewTest::handBackIsDroppedWhenViewIsGone()
{
    FakeProgram program;
    program.setManageScript("sleep 0.3; echo finished");
    auto view = makeView(program);
    view->perform();
    // A discovery is under way as well when the view goes, so both hand-backs find no view.
    view->discoverAddresses();
    // The request reaching the fake shows the run has started before the view is destroyed.
    QTRY_VERIFY(!program.recordedRequest(u"manage.mjs"_s).isEmpty());
    view.reset();

    // The run still ends and cleans up; its hand-back finds no view and is dropped.
    QTRY_COMPARE(m_folder->requestFolders(), QStringList{});
    // Gives late hand-backs time to arrive while the test is still running, so one that touched
    // the gone view would fail here.
    QTest::qWait(100);
}

void SetupViewTest::runsDoNotWaitForEachOther()
{
    // Runs waiting for a password must not hold up others; more runs block
    // here than any small thread pool would have threads.
    FakeProgram blocked;
    // The fake's action holds until release() and then prints "released".
    blocked.holdManageScript("released\\n");
    FakeProgram quick;
    quick.setManageScript("echo quick");
    quick.setServerScript(
        R"(printf '[{"origin":"http://10.0.0.2:8080","bind":"10.0.0.2","name":"eth0"}]')");

    std::vector<std::unique_ptr<SetupView>> waiting;
    // Twice the ideal thread count plus two held runs, each on its own view.
    for (int run = 0; run < 2 * QThread::idealThreadCount() + 2; ++run) {
        waiting.push_back(makeView(blocked));
        waiting.back()->perform();
    }
    auto view = makeView(quick);
    view->discoverAddresses();
    view->perform();
    QTRY_VERIFY(!view->busy());
    QCOMPARE(view->result(), u"quick\n"_s);
    // Discovery also ends while the held runs wait, and its one address is taken.
    QTRY_COMPARE(view->addresses().size(), 1);
    for (const auto &other : waiting)
        QVERIFY(other->busy());

    // Once released, every held run ends with the released output.
    QVERIFY(blocked.release());
    for (const auto &other : waiting)
        QTRY_COMPARE(other->result(), u"released\n"_s);
    QTRY_COMPARE(m_folder->requestFolders(), QStringList{});
}

void SetupViewTest::outputHeldOpenKeepsOnlyItsRunBusyForAWhile()
{
    // The script ends at once but leaves a child that holds the output open
    // and never writes.
    FakeProgram stuck;
    // The sleep is started in the background and inherits the output, so the stream stays open
    // after the script ends; its pid is written beside the script so the test can kill it.
    stuck.setManageScript("echo started; sleep 600 & echo $! > \"$(dirname \"$0\")/pid\"");
    const QString pidFile = stuck.directory() + u"/desktop/pid"_s;
    FakeProgram quick;
    quick.setManageScript("echo quick");
    auto view = makeView(stuck);
    auto other = makeView(quick);

    view->perform();
    // Waits until the child is running and its pid is written.
    QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
    // The event loop goes on: timers fire and another run comes and goes.
    bool fired = false;
    QTimer::singleShot(50, this, [&fired] { fired = true; });
    other->perform();
    QTRY_VERIFY(fired && !other->busy());
    QCOMPARE(other->result(), u"quick\n"_s);
    QTest::qWait(200);
    // The stream is still open, so the run stays busy with the placeholder.
    QVERIFY(view->busy());
    QCOMPARE(view->result(), u"Working\u2026"_s);
    // The action itself has ended, and its request with it.
    QTRY_COMPARE(m_folder->requestFolders(), QStringList{});

    // Once the output has been quiet for a while, the run ends with all it
    // printed, although the child is still there.
    QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), 15000);
    QCOMPARE(view->result(), u"started\n"_s);

    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t writer = pid_t(file.readAll().trimmed().toInt());
    QVERIFY(writer > 0);
    // The child would otherwise outlive the test; then no process may mention the fake's folder.
    QCOMPARE(::kill(writer, SIGKILL), 0);
    QTRY_COMPARE(Processes::mentioning(stuck.directory()), QList<qint64>{});
}

void SetupViewTest::manyRunsLeaveNothingBehind()
{
    // Each descriptor with what it refers to, so a leak shows what leaked.
    const auto openDescriptors = [] {
        QStringList open;
        const QDir folder(u"/proc/self/fd"_s);
        // Each entry's link target goes in, so two lists differ when a descriptor points
        // elsewhere, not only when the count changes.
        for (const QString &fd : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            open.append(fd + u" -> "_s + QFile::symLinkTarget(folder.filePath(fd)));
        return open;
    };
    FakeProgram program;
    program.setManageScript("echo ok");
    auto view = makeView(program);
    // One run first, so what the toolkit opens once is in the starting set.
    view->perform();
    QTRY_VERIFY(!view->busy());
    const QStringList before = openDescriptors();

    QSignalSpy busy(view.get(), &SetupView::busyChanged);
    for (int run = 0; run < 200; ++run) {
        view->perform();
        // The hand-back's busyChanged, not a polling interval, ends the wait.
        QVERIFY(busy.wait(10000));
        QVERIFY(!view->busy());
        QCOMPARE(view->result(), u"ok\n"_s);
    }
    QCOMPARE(m_folder->requestFolders(), QStringList{});
    // The last worker thread may still be closing its own event descriptor
    // just after its hand-back; give it a moment to end.
    QStringList after = openDescriptors();
    // Up to 100 checks 20 ms apart, about 2 s at most, before the lists are compared.
    for (int wait = 0; wait < 100 && after != before; ++wait) {
        QTest::qWait(20);
        after = openDescriptors();
    }
    QVERIFY2(after == before,
             qPrintable(u"now: "_s + after.join(u", "_s) + u"\nbefore: "_s + before.join(u", "_s)));
}

void SetupViewTest::discoveryReplacesAddressesAndPrefills()
{
    FakeProgram program;
    // The listing gives an IPv6 address first and one IPv4 address second.
    program.setServerScript(
        R"(printf '[{"origin":"http://[fd00::5]:8080","bind":"fd00::5","name":"eth0"},{"origin":"http://10.0.0.2:8080","bind":"10.0.0.2","name":"eth0"}]')");
    auto view = makeView(program);
    view->reset();
    QCOMPARE(view->fieldValue(u"origin"_s), QString());
    view->discoverAddresses();
    // Discovery returns at once; the list is replaced only when its hand-back arrives.
    QVERIFY(view->addresses().isEmpty());
    QTRY_COMPARE(view->addresses().size(), 2);
    // The list keeps the listing's order, while prefill takes the single IPv4 address for origin
    // and bind.
    QCOMPARE(view->addresses().at(0).bind, u"fd00::5"_s);
    QCOMPARE(view->fieldValue(u"origin"_s), u"http://10.0.0.2:8080"_s);
    QCOMPARE(view->fieldValue(u"bind"_s), u"10.0.0.2"_s);

    // An empty listing replaces the list too.
    program.setServerScript("printf '[]'");
    QSignalSpy changed(view.get(), &SetupView::addressesChanged);
    view->discoverAddresses();
    QTRY_COMPARE(changed.size(), 1);
    QVERIFY(view->addresses().isEmpty());
    // The origin filled earlier is not emptied along with the list.
    QCOMPARE(view->fieldValue(u"origin"_s), u"http://10.0.0.2:8080"_s);
}

void SetupViewTest::failedDiscoveryChangesNothing_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("withNode");

    // With node removed, discovery cannot start at all; the other rows start it but get output
    // that is refused.
    QTest::newRow("node missing") << QByteArray() << false;
    // One element lacks bind and name, and the whole listing is refused, the well-formed element
    // included.
    QTest::newRow("one malformed element")
        << QByteArray(R"(printf '[{"origin":"o","bind":"b","name":"n"},{"origin":"o"}]')") << true;
    QTest::newRow("only noise on the error stream") << QByteArray("echo '[]' >&2") << true;
}

void SetupViewTest::failedDiscoveryChangesNothing()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, withNode);
    FakeProgram program;
    // Every script writes a file when done, so the test knows it ran to the end before checking
    // that nothing changed.
    program.setServerScript(script + "; echo done > \"$(dirname \"$0\")/finished\"");
    if (!withNode)
        QVERIFY(QFile::remove(program.directory() + u"/node"_s));
    auto view = makeView(program);
    view->reset();
    view->setAddresses({v4b, v6});
    QSignalSpy addresses(view.get(), &SetupView::addressesChanged);
    QSignalSpy values(view.get(), &SetupView::valueChanged);

    view->discoverAddresses();
    if (withNode)
        QTRY_VERIFY(QFile::exists(program.directory() + u"/server/finished"_s));
    // Gives a failed hand-back time to arrive before the signal counts are checked.
    QTest::qWait(200);
    QCOMPARE(addresses.size(), 0);
    QCOMPARE(values.size(), 0);
    QCOMPARE(view->addresses(), (QList{v4b, v6}));
}

void SetupViewTest::discoveryEndsWithItsView()
{
    // A listing that prints nothing and waits until it is released.
    FakeProgram program;
    // The loop ends when the release file appears or its folder is gone, so a test that fails
    // cannot leave it spinning.
    program.setServerScript(
        "here=$(dirname \"$0\")\necho $$ > \"$here/pid\"\n"
        "while [ -d \"$here\" ] && [ ! -e \"$here/release\" ]; do sleep 0.05; done\n"
        "printf '[]'\n");
    const QString pidFile = program.directory() + u"/server/pid"_s;
    auto view = makeView(program);
    view->discoverAddresses();
    QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 script = file.readAll().trimmed().toLongLong();
    QVERIFY(script > 0);
    // Under way, in a process group that the script leads.
    QVERIFY(!Processes::inGroup(script).isEmpty());

    // No release comes; only destroying the view can end the listing.
    view.reset();
    // It ends with the view, long before its time limit and unreleased.
    QCOMPARE(Processes::awaitNoneInGroup(script, 5000), QList<qint64>{});
    QCOMPARE(Processes::awaitNoneMentioning(program.directory(), 5000), QList<qint64>{});
    QCOMPARE(Processes::awaitBackgroundJobs(5000), 0);
}

void SetupViewTest::browse_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("mode");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("value");

    const QString typed = u"typed by hand"_s;
    // Columns: the row as key, label and kind, the caller's save flag, the chooser mode expected,
    // what the chooser answers, and the value the field ends with.
    QTest::newRow("save picks a new file")
        << QStringList{u"file"_s, u"Backup file"_s, u"save"_s} << true
        << int(PathChooser::Mode::Save) << std::optional(u"/home/a/new backup.json"_s)
        << u"/home/a/new backup.json"_s;
    QTest::newRow("open picks a file")
        << QStringList{u"file"_s, u"Backup file"_s, u"open"_s} << false
        << int(PathChooser::Mode::OpenFile) << std::optional(u"/tmp/b.json"_s) << u"/tmp/b.json"_s;
    QTest::newRow("folder picks a folder")
        << QStringList{u"file"_s, u"Data folder"_s, u"folder"_s} << false
        << int(PathChooser::Mode::OpenFolder) << std::optional(u"/srv/data"_s) << u"/srv/data"_s;
    // A cancelled choice, an empty optional, leaves the text typed into the field.
    QTest::newRow("cancel keeps the typed text")
        << QStringList{u"file"_s, u"Backup file"_s, u"open"_s} << false
        << int(PathChooser::Mode::OpenFile) << std::optional<QString>() << typed;
    // The save flag makes the chooser save, whatever kind the row gives.
    QTest::newRow("the caller decides on saving")
        << QStringList{u"file"_s, u"Backup file"_s, u"folder"_s} << true
        << int(PathChooser::Mode::Save) << std::optional(u"/x"_s) << u"/x"_s;
}

void SetupViewTest::browse()
{
    QFETCH(QStringList, row);
    QFETCH(bool, save);
    QFETCH(int, mode);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, value);

    SetupView view({form(u"backup"_s, {row})}, TestServices::unused());
    // The scripted chooser records each request as a mode and a label and gives back the answer
    // from the row.
    auto chooser = std::make_shared<ScriptedChooser>(answer);
    view.setChooser(chooser);
    view.setFieldValue(u"file"_s, u"typed by hand"_s);
    view.browse(row, save);
    QCOMPARE(chooser->asked.size(), 1);
    QCOMPARE(int(chooser->asked.constFirst().first), mode);
    // The chooser gets the row's label as its title.
    QCOMPARE(chooser->asked.constFirst().second, row.at(1));
    QCOMPARE(view.fieldValue(u"file"_s), value);

    // A row without a kind is refused without asking.
    view.browse({u"file"_s, u"Backup file"_s}, false);
    // A two-element row has no kind, so no second request is made and the count stays at one.
    QCOMPARE(chooser->asked.size(), 1);
}

QTEST_GUILESS_MAIN(SetupViewTest)
#include "SetupViewTest.moc"
