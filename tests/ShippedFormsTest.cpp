// Fills in and runs every form of the shipped catalogue through the window,
// against the stand-in server program, the way an administrator would: the
// catalogue, the window and the stand-in must agree on every id and key.

#include "Confirmation.h"
#include "Processes.h"
#include "TestServices.h"
#include "catalogue/Catalogue.h"
#include "form/SetupView.h"
#include "window/MainWindow.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

class ShippedFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs this once after the last test, while both temporary folders still exist.
    void cleanupTestCase();
    void runsEveryForm();

private:
    // Returns false when no picker entry carries this id as its data, or when the chosen form's
    // rows never all become visible.
    bool pick(const QString &id);
    bool type(const QString &label, const QString &text);
    // Gives nullopt when an expected confirmation never appears or the run is still busy after 20
    // seconds.
    std::optional<QString> run();

    QTemporaryDir m_program;
    // Receives the backup file and, later, the moved data folder.
    QTemporaryDir m_files;
    // Kept as a pointer so cleanupTestCase can end the window explicitly, then wait for its
    // processes before the folders are removed.
    std::unique_ptr<MainWindow> m_window;
};

void ShippedFormsTest::initTestCase()
{
    const QString standin = QStringLiteral(TARNWICK_STANDIN);
    if (!QFileInfo::exists(standin + u"/node"_s))
        QSKIP("the stand-in server program was not assembled (no Node.js at configure time)");
    // A copy of its own, so the stand-in's state starts empty.
    QVERIFY(m_program.isValid() && m_files.isValid());
    // Links to the real executable rather than copying it; only the scripts are copied.
    QVERIFY(QFile::link(QFileInfo(standin + u"/node"_s).symLinkTarget(),
                        m_program.filePath(u"node"_s)));
    for (const QString &script : {u"desktop/manage.mjs"_s, u"server/tarnwick.mjs"_s}) {
        // QFile::copy does not create folders, so desktop/ and server/ are made first.
        QVERIFY(QDir().mkpath(QFileInfo(m_program.filePath(script)).path()));
        QVERIFY(QFile::copy(standin + u'/' + script, m_program.filePath(script)));
    }

    const QList<Operation> tasks = Catalogue::load(QStringLiteral(TARNWICK_SHIPPED_CATALOGUE));
    QVERIFY(!tasks.isEmpty());
    m_window = std::make_unique<MainWindow>(tasks, TestServices::forProgram(m_program.path()));
    m_window->show();
    // Key clicks only reach the window once it is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void ShippedFormsTest::cleanupTestCase()
{
    // The window's discovery and the runs' keepers end before the copy of
    // the program they use goes.
    if (!m_window)
        return;
    m_window.reset();
    // Both checks expect nothing left: no background job, and no process whose command mentions
    // the copied program's folder.
    QCOMPARE(Processes::awaitBackgroundJobs(), 0);
    QCOMPARE(Processes::awaitNoneMentioning(m_program.path()), QList<qint64>{});
}

bool ShippedFormsTest::pick(const QString &id)
{
    auto *picker = m_window->findChild<QComboBox *>(u"picker"_s);
    // Matches item data, not the visible text.
    const int index = picker->findData(id);
    if (index < 0)
        return false;
    picker->setFocus();
    // Steps one entry per arrow key, as a keyboard user would: from index 0 to index 3 takes three
    // Key_Down presses.
    while (picker->currentIndex() != index)
        QTest::keyClick(picker, picker->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    // The new rows are shown by the event loop.
    auto *rows = m_window->findChild<QWidget *>(u"fieldRows"_s);
    // qWaitFor polls for up to its default five seconds until every direct child of fieldRows is
    // visible.
    return m_window->setupView()->selected() == id && QTest::qWaitFor([rows] {
               const auto children = rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
               return std::all_of(children.cbegin(), children.cend(),
                                  [](QWidget *child) { return child->isVisible(); });
           });
}

// Types into the control that assistive technology knows by this label.
bool ShippedFormsTest::type(const QString &label, const QString &text)
{
    // The first visible widget with this accessible name wins, so hidden rows of other forms are
    // skipped.
    for (QWidget *control : m_window->findChildren<QWidget *>()) {
        if (control->accessibleName() != label || !control->isVisible())
            continue;
        control->setFocus();
        // Only line edits are cleared first, with Ctrl+A then Delete; other controls receive the
        // text as typed.
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        // Each newline becomes a Return key: "North Hall\nAnnex" types "North Hall", Return,
        // "Annex".
        const QStringList lines = text.split(u'\n');
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (line > 0)
                QTest::keyClick(control, Qt::Key_Return);
            QTest::keyClicks(control, lines.at(line));
        }
        return true;
    }
    qWarning("no control is named %s", qPrintable(label));
    return false;
}

std::optional<QString> ShippedFormsTest::run()
{
    SetupView *view = m_window->setupView();
    auto *button = m_window->findChild<QPushButton *>(u"runButton"_s);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // Only forms that SetupView::needsConfirmation names raise a dialog; a null alert means it
    // never appeared.
    if (SetupView::needsConfirmation(view->selected())) {
        QMessageBox *alert = waitForConfirmation(*m_window);
        if (!alert)
            return std::nullopt;
        QTest::keyClick(alert->findChild<QPushButton *>(u"confirmButton"_s), Qt::Key_Space);
    }
    if (!QTest::qWaitFor([view] { return !view->busy(); }, 20000))
        return std::nullopt;
    return view->result();
}

void ShippedFormsTest::runsEveryForm()
{
    SetupView *view = m_window->setupView();
    QStringList ran;
    // A run the stand-in carried out: it ended, printed a report, refused nothing.
    const auto done = [&](const std::optional<QString> &result) {
        // The id is recorded before the result is checked, and the QVERIFY2 around each call stops
        // the test on failure.
        ran.append(view->selected());
        return result && !result->isEmpty() && !result->contains(u"Nothing was changed"_s);
    };
    // captured(1) is empty when a report has no match, which would then fail the comparison of
    // people.
    static const QRegularExpression personId(u"Person ID: +(p-\\d+)"_s);
    static const QRegularExpression invitationId(u"Invitation ID: +(inv-\\d+)"_s);

    QVERIFY(pick(u"setup-lan"_s));
    QVERIFY(type(u"Server address"_s, u"http://192.0.2.10:8080"_s));
    QVERIFY(type(u"Listen on address"_s, u"192.0.2.10"_s));
    QVERIFY(type(u"Administrator e-mail"_s, u"admin@example.org"_s));
    QVERIFY2(done(run()), qPrintable(view->result()));

    QVERIFY(pick(u"configure-lan"_s));
    QVERIFY(type(u"Server address"_s, u"http://192.0.2.11:8080"_s));
    QVERIFY(type(u"Listen on address"_s, u"192.0.2.11"_s));
    QVERIFY2(done(run()), qPrintable(view->result()));

    QStringList people;
    QStringList invitations;
    for (const QString &name : {u"Ada Lovelace"_s, u"Grace Hopper"_s}) {
        QVERIFY(pick(u"invite-person"_s));
        QVERIFY(type(u"Full name"_s, name));
        QVERIFY(type(u"E-mail address"_s, name.section(u' ', 0, 0).toLower() + u"@example.org"_s));
        // Moves the choice box one entry down from its current entry.
        QTest::keyClick(m_window->findChild<QComboBox *>(u"choice"_s), Qt::Key_Down);
        QVERIFY(type(u"Buildings, one per line"_s, u"North Hall\nAnnex"_s));
        QVERIFY2(done(run()), qPrintable(view->result()));
        const QString result = view->result();
        people.append(personId.match(result).captured(1));
        invitations.append(invitationId.match(result).captured(1));
        // The invitation carries the address from configure-lan (.11), not the one from setup-lan
        // (.10).
        QVERIFY2(view->invitation()->startsWith(u"Tarnwick invite http://192.0.2.11:8080/"_s),
                 qPrintable(result));
        // Copied, as the administrator would: nothing asks before the next run.
        auto *copy = m_window->findChild<QPushButton *>(u"copyButton"_s);
        QVERIFY(copy->isVisible());
        // Clicking copy right after a run checks that no prompt appears before the next run.
        QTest::mouseClick(copy, Qt::LeftButton);
    }
    QCOMPARE(people, (QStringList{u"p-1"_s, u"p-2"_s}));

    QVERIFY(pick(u"revoke-invitation"_s));
    // Revokes the second invitation, Grace Hopper's.
    QVERIFY(type(u"Invitation ID"_s, invitations.at(1)));
    QVERIFY2(done(run()), qPrintable(view->result()));

    QVERIFY(pick(u"revoke-person"_s));
    // Revokes Ada Lovelace, who is then reinstated with only the Annex building.
    QVERIFY(type(u"Person ID"_s, people.at(0)));
    QVERIFY2(done(run()), qPrintable(view->result()));

    QVERIFY(pick(u"reinstate-person"_s));
    QVERIFY(type(u"Person ID"_s, people.at(0)));
    QVERIFY(type(u"Buildings, one per line"_s, u"Annex"_s));
    QVERIFY2(done(run()), qPrintable(view->result()));
    QVERIFY(view->invitation().has_value());
    QTest::mouseClick(m_window->findChild<QPushButton *>(u"copyButton"_s), Qt::LeftButton);

    const QString backup = m_files.filePath(u"tarnwick backup.json"_s);
    QVERIFY(pick(u"backup"_s));
    QVERIFY(type(u"Backup file"_s, backup));
    QVERIFY2(done(run()), qPrintable(view->result()));
    QVERIFY(QFile::exists(backup));

    QVERIFY(pick(u"restore"_s));
    QVERIFY(type(u"Backup file"_s, backup));
    QVERIFY2(done(run()), qPrintable(view->result()));

    QVERIFY(pick(u"move-data"_s));
    QVERIFY(type(u"New data folder"_s, m_files.path()));
    QVERIFY2(done(run()), qPrintable(view->result()));

    QVERIFY(pick(u"status"_s));
    QVERIFY2(done(run()), qPrintable(view->result()));
    const QString status = view->result();
    // Status must report the address set by configure-lan.
    QVERIFY2(status.contains(u"http://192.0.2.11:8080"_s), qPrintable(status));

    // Every form of the catalogue was run.
    QStringList ids;
    for (const Operation &operation : view->tasks())
        ids.append(operation.id);
    // invite-person ran twice, so duplicates go, and both lists are sorted so run order does not
    // matter.
    ran.removeDuplicates();
    ran.sort();
    ids.sort();
    QCOMPARE(ran, ids);
}

QTEST_MAIN(ShippedFormsTest)
#include "ShippedFormsTest.moc"
