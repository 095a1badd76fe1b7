/*
 * Tests how MainWindow closes when idle, during a run and with an uncopied invitation link, and
 * checks its File menu and the separate windows it opens. Each test gets a fresh TestFolder that
 * sets TMPDIR and a FakeProgram whose manage script is held until release() is called. A run
 * started with setupView()->perform() therefore stays busy for as long as the test needs. Modal
 * questions are answered from zero-delay single-shot timers queued before close(); these fire
 * inside the message box's nested event loop.
 */
#include "window/MainWindow.h"

#include "FakeProgram.h"
#include "InvitationQuestion.h"
#include "RequestFolders.h"
#include "TestFolder.h"
#include "TestServices.h"
#include "app/Installation.h"
#include "app/TarnwickSetup.h"
#include "form/SetupView.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void closesWithoutAskingWhenIdle();
    void asksBeforeClosingDuringRun_data();
    void asksBeforeClosingDuringRun();
    void questionGoesWhenRunEnds();
    void closedWindowsRunGoesOnToItsEnd();
    void asksBeforeClosingOnUncopiedInvitation_data();
    void asksBeforeClosingOnUncopiedInvitation();
    void fileMenuOffersWindowCommands();
    void newWindowHasStateOfItsOwn();

private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<FakeProgram> m_program;
};

namespace {

// A one-action catalogue, id "status", so every window built from it has exactly one thing to
// perform.
const QList<Operation> catalogue{
    {u"status"_s, u"Status"_s, u"Shows the status."_s, u"Show"_s, {{u"note"_s, u"Note"_s}}}};

} // namespace

void MainWindowTest::init()
{
    m_folder = std::make_unique<TestFolder>(TestFolder::Tmpdir::Set);
    QVERIFY(m_folder->isValid());
    m_program = std::make_unique<FakeProgram>();
    // The held script waits for release(); the doubled backslash leaves \n for the script's own
    // output to turn into the line break that the results below expect.
    m_program->holdManageScript("finished\\n");
}

namespace {

// Exact wording compared against the box's text; a change to MainWindow's message must be mirrored
// here.
const QString question = u"The action keeps running with administrator rights, but its output "
                         u"will not be shown. Close anyway?"_s;

} // namespace

void MainWindowTest::cleanup()
{
    // The program lies in the temporary folder; it releases its held script
    // and waits for everything that runs from it before it goes.
    m_program.reset();
    // The program lies inside the folder and waits for its runs, so it must go first.
    m_folder.reset();
}

void MainWindowTest::closesWithoutAskingWhenIdle()
{
    MainWindow window(catalogue, TestServices::forProgram(m_program->directory()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No timer answers anything here, so a question would block this call; returning true proves
    // an idle window closes without asking.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
}

void MainWindowTest::asksBeforeClosingDuringRun_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");

    // The button is kept as an int and cast back to StandardButton when clicked.
    QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << false;
    QTest::newRow("close anyway") << int(QMessageBox::Close) << true;
}

void MainWindowTest::asksBeforeClosingDuringRun()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    MainWindow window(catalogue, TestServices::forProgram(m_program->directory()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Starts the held run, which stays busy until release().
    window.setupView()->perform();
    QVERIFY(window.setupView()->busy());

    QString asked;
    // On failure, QVERIFY and QCOMPARE inside this lambda only return from the lambda; the outer
    // comparison of asked then fails the test.
    QTimer::singleShot(0, this, [&asked, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        asked = box->text();
        // Plain text, so nothing in the message is read as markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // Cancel is the default button, so pressing Enter keeps the window and its run.
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    QCOMPARE(window.close(), closes);
    QCOMPARE(asked, question);
    QCOMPARE(window.isVisible(), !closes);

    // A cancelled close leaves the run held; once it is released and no longer busy, close() must
    // succeed without a question.
    if (!closes) {
        QVERIFY(m_program->release());
        QTRY_VERIFY(!window.setupView()->busy());
        QVERIFY(window.close());
    }
}

void MainWindowTest::questionGoesWhenRunEnds()
{
    MainWindow window(catalogue, TestServices::forProgram(m_program->directory()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setupView()->perform();

    // Nobody answers; the run ends while the question is open.
    QPointer<QMessageBox> box;
    // Nobody clicks; releasing the run while the box is open checks that the window withdraws its
    // own question once the run ends.
    QTimer::singleShot(0, this, [this, &box] {
        box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), question);
        QVERIFY(m_program->release());
    });
    // Closing was never confirmed, so the window stays even though the reason to ask is gone.
    QCOMPARE(window.close(), false);
    // The box may have been deleted, which nulls the QPointer, or only hidden.
    QVERIFY(box.isNull() || !box->isVisible());
    QVERIFY(!window.setupView()->busy());
    QVERIFY(window.isVisible());
    // The run finished in full while the question was up.
    QCOMPARE(window.setupView()->result(), u"finished\n"_s);
}

void MainWindowTest::closedWindowsRunGoesOnToItsEnd()
{
    // With WA_DeleteOnClose the window deletes itself after closing, and the QPointer then turns
    // null.
    QPointer window(new MainWindow(catalogue, TestServices::forProgram(m_program->directory())));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->setupView()->perform();
    // Waits until the run's request folder exists, so the close falls mid-run with its request in
    // place.
    QTRY_COMPARE(m_folder->requestFolders().size(), 1);

    QTimer::singleShot(0, this, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        box->button(QMessageBox::Close)->click();
    });
    QVERIFY(window->close());
    // Deletion is deferred to the event loop, hence the retrying check.
    QTRY_VERIFY(window.isNull());

    // The action goes on without its window, its request still there; once
    // it has run to its end, its folder goes.
    QCOMPARE(m_folder->requestFolders().size(), 1);
    QVERIFY(m_program->release());
    // One effect means the released script ran to its end after the window was gone.
    QTRY_COMPARE(m_program->heldEffects().size(), 1);
    QVERIFY(m_program->heldEffects().constFirst().contains(R"("action":"status")"));
    // The request folder is still removed at the run's end, with no window left to do it.
    QTRY_COMPARE(m_folder->requestFolders(), QStringList{});
}

void MainWindowTest::asksBeforeClosingOnUncopiedInvitation_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("discard");
    QTest::addColumn<bool>("closes");

    // Columns: how the window is closed, whether the link was copied first, whether the answer
    // discards, and whether the window should go. A question comes only while the link is
    // uncopied.
    QTest::newRow("close, cancelled") << u"close"_s << false << false << false;
    QTest::newRow("close, discarded") << u"close"_s << false << true << true;
    QTest::newRow("close once copied") << u"close"_s << true << false << true;
    QTest::newRow("File > Quit, cancelled") << u"quit"_s << false << false << false;
    QTest::newRow("File > Quit, discarded") << u"quit"_s << false << true << true;
    QTest::newRow("File > Quit once copied") << u"quit"_s << true << false << true;
}

void MainWindowTest::asksBeforeClosingOnUncopiedInvitation()
{
    QFETCH(QString, how);
    QFETCH(bool, copied);
    QFETCH(bool, discard);
    QFETCH(bool, closes);
    // Output holding an invitation link makes the window show its copy button.
    m_program->setManageScript("echo 'Tarnwick invite http://x/i/abc'");
    MainWindow window(catalogue, TestServices::forProgram(m_program->directory()));
    window.show();
    // Active, not just exposed, so the Ctrl+W key press reaches the window's shortcut.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.setupView()->perform();
    auto *copy = window.findChild<QPushButton *>(u"copyButton"_s);
    QTRY_VERIFY(copy->isVisible());
    if (copied)
        copy->click();

    // answer.asked stays empty when no question was shown during the call.
    InvitationAnswer answer(discard);
    answer.during([&] {
        if (how == u"close") {
            QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        } else {
            // Quit is taken as the last action of the first menu; the text check fails if the menu
            // order changes.
            QAction *quit = window.menuBar()->actions().constFirst()->menu()->actions().constLast();
            QCOMPARE(quit->text(), u"&Quit"_s);
            quit->trigger();
        }
    });
    // Asked exactly when the link was left uncopied.
    QCOMPARE(answer.asked.isEmpty(), copied);
    QCOMPARE(window.isVisible(), !closes);
    // A cancelled close keeps the output, so the link can still be copied.
    if (!closes)
        QCOMPARE(window.setupView()->result(), u"Tarnwick invite http://x/i/abc\n"_s);
}

void MainWindowTest::fileMenuOffersWindowCommands()
{
    MainWindow window(catalogue, TestServices::forProgram(m_program->directory()));
    // The File menu is the only one.
    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QStringList commands;
    QList<QKeySequence> keys;
    for (QAction *action : menus.constFirst()->menu()->actions()) {
        // Separators carry no text or key, so they are left out of the lists compared.
        if (action->isSeparator())
            continue;
        commands.append(action->text());
        keys.append(action->shortcut());
    }
    QCOMPARE(commands, (QStringList{u"&New Window"_s, u"&Close Window"_s, u"&Quit"_s}));
    QCOMPARE(keys, (QList<QKeySequence>{QKeySequence(u"Ctrl+N"_s), QKeySequence(u"Ctrl+W"_s),
                                        QKeySequence(u"Ctrl+Q"_s)}));
}

void MainWindowTest::newWindowHasStateOfItsOwn()
{
    // Uses the shipped catalogue, copied into the test folder, so TarnwickSetup builds windows as
    // an installation would.
    Installation installation = Installation::ofThisBuild();
    installation.catalogue = m_folder->path() + u"/actions.json"_s;
    QVERIFY(QFile::copy(QStringLiteral(TARNWICK_SHIPPED_CATALOGUE), installation.catalogue));
    TarnwickSetup setup(installation, TestServices::forProgram(m_program->directory()));
    MainWindow *first = setup.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // Ctrl+N in the first window opens the second.
    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    const auto windows = [] {
        QList<MainWindow *> found;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(widget))
                found.append(window);
        }
        return found;
    };
    QTRY_COMPARE(windows().size(), 2);
    // topLevelWidgets has no fixed order, so the second is whichever of the two is not first.
    MainWindow *second =
        windows().constFirst() == first ? windows().constLast() : windows().constFirst();
    QVERIFY(second);
    // Each window has its own SetupView but the same tasks.
    QVERIFY(second->setupView() != first->setupView());
    QCOMPARE(second->setupView()->tasks(), first->setupView()->tasks());
    second->setupView()->setSelected(u"status"_s);
    // Changing the second's selection leaves the first on its own, "setup-lan".
    QCOMPARE(first->setupView()->selected(), u"setup-lan"_s);

    // A window closed with Ctrl+W is gone, and its state with it.
    QPointer<MainWindow> closing(second);
    // Ctrl+W must go to the second window, so it is made active first.
    second->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(second));
    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!closing);
    first->close();
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
