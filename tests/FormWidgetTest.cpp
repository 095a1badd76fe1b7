/*
 * Drives a FormWidget built over a SetupView through Qt Test, checking its layout and sizing,
 * focus and wheel handling, confirmation alerts, invitation copying, run status and the safe
 * display of catalogue texts. Before every test, init makes a fresh FakeProgram and TestFolder.
 * makeForm then builds a SetupView over a list of Operations and services aimed at the program's
 * directory, and a FormWidget over that view. Runs go through the fake program's manage script,
 * and its output becomes the view's result. The default script also appends a line to a runs file,
 * so runCount can tell how many runs really happened.
 */
#include "window/FormWidget.h"

#include "Confirmation.h"
#include "FakeProgram.h"
#include "InvitationQuestion.h"
#include "TestFolder.h"
#include "TestForms.h"
#include "TestServices.h"
#include "catalogue/Catalogue.h"
#include "form/SetupView.h"
#include "window/MainWindow.h"
#include "window/ResultBox.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <qpa/qwindowsysteminterface.h>

using namespace Qt::StringLiterals;

using Values = QMap<QString, QString>;

// Qt Test fixture. Each private slot runs as a test function, each *_data slot feeds rows to the
// test of the same name, and init and cleanup run around every test.
class FormWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void laysOutColumnInOrder();
    void keepsSizes();
    void longInfoIsNeverCut_data();
    void longInfoIsNeverCut();
    void opensWithoutScrollBar();
    void focusShowsWholeControl();
    void wheelLeavesDropDowns();
    void pickerListsEachIdOnce();
    void accessibleEditReachesRequest_data();
    void accessibleEditReachesRequest();
    void firstShowingResetsThenDiscovers();
    void pickingAnotherFormResets();
    void runButtonFollowsConfirmationRule_data();
    void runButtonFollowsConfirmationRule();
    void alertShowsFormTextsAndValues();
    void cancelRunsNothingConfirmRunsOnce();
    void busyDisablesInputButNotResult();
    void copyButtonFollowsInvitation();
    void uncopiedInvitationAsks_data();
    void uncopiedInvitationAsks();
    void statusLineFollowsTheRun();
    void runEndsWithItsEndInView_data();
    void runEndsWithItsEndInView();
    void returnPressesFocusedButton_data();
    void returnPressesFocusedButton();
    void showsTextsAsWritten();
    void showsHostileTextsWithoutHarm();
    void tabOrderRunsTopToBottom();

private:
    // Replaces any earlier view and form: the tasks are moved into a new SetupView whose services
    // point at the fake program's directory, and the FormWidget is built over that view.
    void makeForm(QList<Operation> tasks);
    // Looked up again on each call by object name, so it always finds the button of the form
    // currently built.
    QPushButton *runButton() const { return m_form->findChild<QPushButton *>(u"runButton"_s); }
    // Number of runs the manage script has made, as counted from its runs file.
    int runCount() const;

    // init sets the program and folder and makeForm sets the view and form. cleanup drops them in
    // its own order, because the form is built from *m_view and the program has to go before the
    // folder.
    std::unique_ptr<FakeProgram> m_program;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<SetupView> m_view;
    std::unique_ptr<FormWidget> m_form;
};

namespace {

using TestForms::form;

// The first four entries have fields, given as key, label and then an optional kind and default or
// choice list. Role defaults to its first choice, "member". The entries without fields have ids
// that differ from revoke-person or reinstate-person by a character, a case or a trailing space.
// Tests index this list: tasks[1] is invite-person.
const QList<Operation> catalogue{
    form(u"setup-lan"_s,
         {{u"origin"_s, u"Server address"_s, u"lan-address"_s}, {u"bind"_s, u"Listen on"_s}}),
    form(u"invite-person"_s, {{u"name"_s, u"Name"_s, u"text"_s, u"Ada"_s},
                              {u"role"_s, u"Role"_s, u"choice"_s, u"member|guest"_s},
                              {u"buildings"_s, u"Buildings"_s, u"lines"_s}}),
    form(u"reinstate-person"_s,
         {{u"id"_s, u"Person"_s},
          {u"role"_s, u"Role"_s, u"choice"_s, u"member|guest"_s},
          {u"buildings"_s, u"Buildings"_s, u"lines"_s}},
         u"Reinstate"_s),
    form(u"revoke-person"_s, {{u"id"_s, u"Person"_s}}, u"Revoke"_s),
    form(u"revoke-"_s),
    form(u"Revoke-person"_s),
    form(u"x-revoke-person"_s),
    form(u"reinstate-person "_s),
    form(u"reinstate-persons"_s),
    form(u"status"_s),
};

} // namespace

void FormWidgetTest::init()
{
    // Every test starts with its own fake program, so scripts set by one test never reach the
    // next.
    m_program = std::make_unique<FakeProgram>();
    QVERIFY(m_program->isValid());
    // Each run appends a line, so tests can count runs.
    m_program->setManageScript("echo run >> \"$(dirname \"$0\")/runs\"; echo done");
    // Discovery answers with a single address entry; its origin and bind are what the setup-lan
    // fields are expected to fill with once the form is shown.
    m_program->setServerScript(
        R"(printf '[{"origin":"http://10.0.0.2:8080","bind":"10.0.0.2","name":"eth0"}]')");
    m_folder = std::make_unique<TestFolder>(TestFolder::Tmpdir::Set);
    QVERIFY(m_folder->isValid());
}

void FormWidgetTest::cleanup()
{
    // The form is built over the view, so it goes before the view does.
    m_form.reset();
    m_view.reset();
    // The program first: it waits for what still runs from it.
    m_program.reset();
    m_folder.reset();
}

void FormWidgetTest::makeForm(QList<Operation> tasks)
{
    // The tasks are taken by value and moved, so callers can pass the shared catalogue or a
    // modified copy of it.
    m_view = std::make_unique<SetupView>(std::move(tasks),
                                         TestServices::forProgram(m_program->directory()));
    m_form = std::make_unique<FormWidget>(*m_view);
}

int FormWidgetTest::runCount() const
{
    // The runs file is the one the default manage script appends "run" to, one line per run.
    QFile runs(m_program->directory() + u"/desktop/runs"_s);
    // No file means no run has happened yet, so the count is 0 rather than a failure.
    if (!runs.open(QIODevice::ReadOnly))
        return 0;
    // Counts newline bytes: two runs leave "run\nrun\n", giving 2.
    return int(runs.readAll().count('\n'));
}

void FormWidgetTest::laysOutColumnInOrder()
{
    makeForm(catalogue);
    m_form->show();
    // Geometry is only settled once the window is exposed, so every position check waits for that.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    auto *info = m_form->findChild<QScrollArea *>(u"infoArea"_s);
    auto *area = m_form->findChild<QScrollArea *>(u"formArea"_s);
    auto *copy = m_form->findChild<QPushButton *>(u"copyButton"_s);
    auto *result = m_form->findChild<ResultBox *>(u"resultBox"_s);
    auto *label = m_form->findChild<QLabel *>(u"pickerLabel"_s);

    // Left-aligned at the 18-point margin, 12 points between children.
    QCOMPARE(label->text(), u"Operation"_s);
    // The label's buddy is the picker, so its mnemonic and screen readers lead to the drop-down.
    QCOMPARE(label->buddy(), picker);
    QCOMPARE(label->x(), 18);
    QCOMPARE(info->y() - (picker->y() + picker->height()), 12);
    QCOMPARE(info->x(), 18);
    QCOMPARE(area->x(), 18);
    QCOMPARE(runButton()->x(), 18);
    QCOMPARE(result->x(), 18);
    QCOMPARE(area->y() - (info->y() + info->height()), 12);
    QCOMPARE(runButton()->y() - (area->y() + area->height()), 12);
    // Before any run the copy button is hidden, so the run button's 12-point gap leads straight to
    // the result box below.
    QVERIFY(!copy->isVisible());
    QCOMPARE(result->y() - (runButton()->y() + runButton()->height()), 12);
    // The bottom and right margins match the 18-point left margin.
    QCOMPARE(m_form->height() - (result->y() + result->height()), 18);
    QCOMPARE(m_form->width() - (result->x() + result->width()), 18);
    // The run button keeps its natural width and is not stretched across the column.
    QCOMPARE(runButton()->width(), runButton()->sizeHint().width());

    // The copy button takes its place, with its gap, only when present.
    m_program->setManageScript("echo 'Tarnwick invite http://x/1'");
    // The first form needs no confirmation here, so the click runs at once and the invitation line
    // in the output makes the copy button appear.
    QTest::mouseClick(runButton(), Qt::LeftButton);
    QTRY_VERIFY(copy->isVisible());
    // QTRY because the run finishes asynchronously and the layout settles after the button shows.
    QTRY_COMPARE(copy->y() - (runButton()->y() + runButton()->height()), 12);
    QCOMPARE(copy->x(), 18);
    QCOMPARE(result->y() - (copy->y() + copy->height()), 12);
}

void FormWidgetTest::keepsSizes()
{
    makeForm(catalogue);
    // A size far below the minimum is asked for; the checks below expect the form to stay at least
    // 520 by 530.
    m_form->resize(100, 100);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(m_form->width() >= 520);
    QVERIFY(m_form->height() >= 530);
    auto *result = m_form->findChild<ResultBox *>(u"resultBox"_s);
    // The result box asks for 140 points and may range from 85 to 210.
    QCOMPARE(result->sizeHint().height(), 140);
    QVERIFY(result->height() >= 85 && result->height() <= 210);
    QCOMPARE(result->backgroundRole(), QPalette::Base);
    QCOMPARE(result->document()->documentMargin(), 8.0);

    QCOMPARE(result->height(), 140);
    // Height to spare goes to the box first, up to 210 points; the form
    // area takes the rest.
    auto *area = m_form->findChild<QScrollArea *>(u"formArea"_s);
    const int areaHeight = area->height();
    const int natural = m_form->sizeHint().height();
    // Worked example: at the natural height the box has its 140; 30 points more all go to the box,
    // giving 170.
    m_form->resize(520, natural);
    QTRY_COMPARE(result->height(), 140);
    m_form->resize(520, natural + 30);
    QTRY_COMPARE(result->height(), 170);
    // At 2000 points the box stops at its 210 cap and the form area takes the remaining 1000 and
    // more.
    m_form->resize(520, 2000);
    QTRY_VERIFY(area->height() > areaHeight + 1000);
    QCOMPARE(result->height(), 210);
    QCOMPARE(m_form->height() - (result->y() + result->height()), 18);
    // A long result scrolls inside the box, which does not grow.
    m_view->setSelected(u"status"_s);
    // 500 lines are far more than 210 points can show, so the box must scroll rather than grow.
    m_program->setManageScript("seq 1 500");
    m_view->perform();
    QTRY_VERIFY(!m_view->busy());
    QCOMPARE(result->height(), 210);
    QVERIFY(result->verticalScrollBar()->maximum() > 0);
    // Back at the least size, the form area gives way before the box.
    m_form->resize(520, 530);
    QTRY_COMPARE(result->height(), 140);
}

void FormWidgetTest::longInfoIsNeverCut_data()
{
    // One row whose info fits on screen and one far too long for any screen.
    QTest::addColumn<int>("sentences");
    QTest::addColumn<bool>("fitsOnScreen");

    QTest::newRow("60 sentences") << 60 << true;
    QTest::newRow("2000 sentences") << 2000 << false;
}

void FormWidgetTest::longInfoIsNeverCut()
{
    QFETCH(int, sentences);
    QFETCH(bool, fitsOnScreen);
    QString info;
    for (int sentence = 1; sentence <= sentences; ++sentence)
        info += u"Sentence %1 explains a little more about this form. "_s.arg(sentence);
    QList<Operation> tasks = catalogue;
    // tasks[1] is invite-person, the form selected below.
    tasks[1].info = info;
    makeForm(tasks);
    m_view->setSelected(u"invite-person"_s);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // At the least size the window can be given.
    m_form->resize(520, 530);
    // The minimum grows with the info, so asking for 520 by 530 ends at that minimum rather than
    // at 520 by 530 itself.
    QTRY_COMPARE(m_form->size(), m_form->minimumSize());

    auto *infoArea = m_form->findChild<QScrollArea *>(u"infoArea"_s);
    auto *text = m_form->findChild<QLabel *>(u"info"_s);
    auto *area = m_form->findChild<QScrollArea *>(u"formArea"_s);
    auto *result = m_form->findChild<ResultBox *>(u"resultBox"_s);
    // The available screen height, which the whole window frame has to fit within.
    const int room = m_form->screen()->availableGeometry().height();
    QVERIFY(m_form->frameGeometry().height() <= room);
    // The column keeps its order and gaps; the form area gives way.
    QCOMPARE(area->y() - (infoArea->y() + infoArea->height()), 12);
    QVERIFY(result->height() >= 85);
    // The label is exactly as tall as its wrapped text needs at its width, so no line is clipped.
    QCOMPARE(text->height(), text->heightForWidth(text->width()));
    if (fitsOnScreen) {
        QVERIFY(m_form->height() > 530);
        // Every line on screen, none of it scrolled away.
        QCOMPARE(infoArea->verticalScrollBar()->maximum(), 0);
        QCOMPARE(infoArea->height(), text->height());
        QCOMPARE(text->visibleRegion().boundingRect(), text->rect());
        // The label spans the column: the form width less two 18-point margins, 36.
        QCOMPARE(text->width(), m_form->width() - 36);
    } else {
        // As tall as the screen allows; the rest of the text scrolls.
        QCOMPARE(m_form->frameGeometry().height(), room);
        QVERIFY(infoArea->height() > room / 2);
        // The scroll range equals the label height less the visible height, so every line can be
        // scrolled to.
        QCOMPARE(infoArea->verticalScrollBar()->maximum(), text->height() - infoArea->height());
    }

    // Back to a short text, the window may be small again.
    m_view->setSelected(u"setup-lan"_s);
    // With the short info the minimum drops back to 520 by 530, and the info area shrinks to its
    // text.
    QTRY_COMPARE(m_form->minimumSize(), QSize(520, 530));
    QCOMPARE(infoArea->height(), text->heightForWidth(text->width()));
}

void FormWidgetTest::opensWithoutScrollBar()
{
    // The macro is the compile-time path of the shipped catalogue, so this test checks the real
    // forms rather than the test catalogue.
    const QString shipped = QStringLiteral(TARNWICK_SHIPPED_CATALOGUE);
    QVERIFY2(QFileInfo(shipped).isFile(), "TARNWICK_SHIPPED_CATALOGUE names no catalogue file");
    MainWindow window(Catalogue::load(shipped), TestServices::forProgram(m_program->directory()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *form = window.findChild<FormWidget *>();
    QVERIFY(form->width() >= 520);
    QVERIFY(form->height() >= 530);
    // The whole window frame, title bar included, has to lie within the screen's available area.
    QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
    QCOMPARE(window.findChild<ResultBox *>(u"resultBox"_s)->height(), 140);

    // Whichever form is picked, all of it shows without scrolling.
    auto *picker = window.findChild<QComboBox *>(u"picker"_s);
    auto *area = window.findChild<QScrollArea *>(u"formArea"_s);
    auto *rows = area->widget();
    for (int index = 0; index < picker->count(); ++index) {
        window.setupView()->setSelected(picker->itemData(index).toString());
        // Waits until the newly selected form's rows are laid out: either it has no controls, or
        // its first control is visible.
        QTRY_VERIFY(rows->findChild<QWidget *>() == nullptr ||
                    rows->findChild<QWidget *>()->isVisible());
        QVERIFY2(area->verticalScrollBar()->maximum() == 0,
                 qPrintable(u"%1 scrolls by %2"_s.arg(window.setupView()->selected())
                                .arg(area->verticalScrollBar()->maximum())));
        QVERIFY(!area->verticalScrollBar()->isVisible());
        // Every direct child of the rows widget lies inside it, so no control is cut off at the
        // bottom.
        for (const QWidget *control : rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY(rows->rect().contains(control->geometry()));
    }
    // The loop ends on the picker's last entry, which the test expects to be status.
    QCOMPARE(window.setupView()->selected(), u"status"_s);

    // Nor once a run has made an invitation and its copy button shows.
    m_program->setManageScript("echo 'Tarnwick invite http://x/1'");
    window.setupView()->setSelected(u"invite-person"_s);
    // Runs through the view directly, which leaves the button click to other tests.
    window.setupView()->perform();
    QTRY_VERIFY(window.findChild<QPushButton *>(u"copyButton"_s)->isVisible());
    // QTRY because the copy button shows only after the run ends and the layout has adjusted.
    QTRY_COMPARE(area->verticalScrollBar()->maximum(), 0);
    QVERIFY(!area->verticalScrollBar()->isVisible());
}

void FormWidgetTest::focusShowsWholeControl()
{
    QList<QStringList> rows;
    for (int row = 0; row < 12; ++row)
        rows.append({u"line%1"_s.arg(row), u"Line %1"_s.arg(row)});
    // Twelve one-line rows and then a multi-line box, more than fits at the least size, as the
    // next check confirms.
    rows.append({u"buildings"_s, u"Buildings"_s, u"lines"_s});
    makeForm({form(u"long"_s, rows)});
    m_form->resize(520, 530);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *area = m_form->findChild<QScrollArea *>(u"formArea"_s);
    QVERIFY(area->verticalScrollBar()->maximum() > 0);

    QList<QLineEdit *> edits = m_form->findChildren<QLineEdit *>();
    edits.constLast()->setFocus();
    // Tab from the last one-line edit moves focus to the multi-line box, which sits below the
    // visible part of the form area.
    QTest::keyClick(edits.constLast(), Qt::Key_Tab);
    // Multi-line and choice controls are found by the name of their kind.
    auto *box = m_form->findChild<QPlainTextEdit *>(u"lines"_s);
    QTRY_VERIFY(box->hasFocus());
    // The box's rectangle in viewport coordinates has to lie wholly inside the viewport: focusing
    // it must scroll the whole box into view.
    const QRect shown(box->mapTo(area->viewport(), QPoint()), box->size());
    QVERIFY2(area->viewport()->rect().contains(shown),
             qPrintable(u"box at %1, %2 high, in %3"_s.arg(shown.y())
                            .arg(shown.height())
                            .arg(area->viewport()->height())));
}

namespace {

// A turn of the mouse wheel over the middle of a widget, delivered as the
// window system delivers one.
void turnWheel(QWidget *over, int notches)
{
    QWidget *window = over->window();
    const QPoint centre = over->rect().center();
    // The angle delta is in eighths of a degree, so 120 is one notch; a negative y turns the wheel
    // toward the user, which scrolls down for positive notches.
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), over->mapTo(window, centre),
                                             over->mapToGlobal(centre), QPoint(),
                                             QPoint(0, -120 * notches));
    // Delivers the queued window-system event at once, so checks right after a call see its
    // effect.
    QCoreApplication::processEvents();
}

} // namespace

void FormWidgetTest::wheelLeavesDropDowns()
{
    QList<QStringList> rows;
    for (int row = 0; row < 8; ++row)
        rows.append({u"line%1"_s.arg(row), u"Line %1"_s.arg(row)});
    // The drop-down sits between sixteen one-line rows, so at the least size it only shows after
    // scrolling.
    rows.append({u"role"_s, u"Role"_s, u"choice"_s, u"member|manager|guest"_s});
    for (int row = 8; row < 16; ++row)
        rows.append({u"line%1"_s.arg(row), u"Line %1"_s.arg(row)});
    // A second form gives the picker somewhere to move if the wheel were to change it.
    makeForm({form(u"long"_s, rows), form(u"other"_s)});
    m_form->resize(520, 530);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    auto *area = m_form->findChild<QScrollArea *>(u"formArea"_s);
    auto *role = m_form->findChild<QComboBox *>(u"choice"_s);
    QLineEdit *first = m_form->findChild<QLineEdit *>();
    first->setFocus();
    QTest::keyClicks(first, u"typed"_s);
    // A snapshot of all the values, to show that no wheel turn below changes any of them.
    const Values values = m_view->values();

    // Over the form picker: the form and what was typed stay.
    turnWheel(picker, 1);
    // One notch down and then two up would move the picker both ways if it took wheel turns.
    turnWheel(picker, -2);
    QCOMPARE(m_view->selected(), u"long"_s);
    QCOMPARE(picker->currentIndex(), 0);
    QCOMPARE(m_view->values(), values);
    QVERIFY(!picker->hasFocus());

    // Over a drop-down in the form: the form scrolls, the choice stays.
    area->ensureWidgetVisible(role, 0, 0);
    const int scrolled = area->verticalScrollBar()->value();
    turnWheel(role, 2);
    QCOMPARE(m_view->fieldValue(u"role"_s), u"member"_s);
    QCOMPARE(role->currentIndex(), 0);
    QVERIFY(!role->hasFocus());
    // The wheel turn went to the form area instead, which scrolled down.
    QVERIFY(area->verticalScrollBar()->value() > scrolled);
    QCOMPARE(m_view->values(), values);

    // Focus left by a click is no wish to turn it with the wheel either;
    // the keys still step through its items.
    area->ensureWidgetVisible(role, 0, 0);
    // Opening the picker's popup and closing it with Escape leaves keyboard focus on the picker
    // without changing the form.
    QTest::mouseClick(picker, Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(picker->hasFocus());
    turnWheel(picker, 1);
    QCOMPARE(m_view->selected(), u"long"_s);
    role->setFocus();
    // Even with focus set directly, the wheel does not change the choice.
    turnWheel(role, 1);
    QCOMPARE(m_view->fieldValue(u"role"_s), u"member"_s);
    // Down steps from the first choice to the next, member to manager, so keyboard use still
    // works.
    QTest::keyClick(role, Qt::Key_Down);
    QCOMPARE(m_view->fieldValue(u"role"_s), u"manager"_s);
    // Typing from the start of the test is still in place after all the wheel turns.
    QCOMPARE(m_view->fieldValue(u"line0"_s), u"typed"_s);
}

void FormWidgetTest::pickerListsEachIdOnce()
{
    // A catalogue that loads although one id is there twice.
    makeForm({form(u"a"_s),
              form(u"b"_s),
              {u"a"_s, u"Twin of a"_s, u"Twin"_s, u"Run twin"_s, {}},
              form(u"c"_s),
              form(u"d"_s)});
    m_form->show();
    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    QStringList titles;
    for (int index = 0; index < picker->count(); ++index)
        titles.append(picker->itemText(index));
    // form() gives each test form a "Title of" title and an "About" info, which the checks compare
    // against.
    QCOMPARE(titles,
             (QStringList{u"Title of a"_s, u"Title of b"_s, u"Title of c"_s, u"Title of d"_s}));

    picker->setFocus();
    QStringList reached{m_view->selected()};
    // Four Down presses from "a" reach b, c and d, and then stay on d because the list has ended.
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(picker, Qt::Key_Down);
        reached.append(m_view->selected());
    }
    QCOMPARE(reached, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"d"_s}));
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(picker, Qt::Key_Up);
    QCOMPARE(m_view->selected(), u"a"_s);
    // The info shown is the first "a"'s, not the twin's "Twin".
    QCOMPARE(m_form->findChild<QLabel *>(u"info"_s)->text(), u"About a"_s);
}

void FormWidgetTest::accessibleEditReachesRequest_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("one-line box") << u"Name"_s << u"name"_s << u"Grace Hopper"_s;
    // A line break in the multi-line row checks that newlines survive the accessibility path into
    // the request.
    QTest::newRow("multi-line box") << u"Buildings"_s << u"buildings"_s << u"North Hall\nAnnex"_s;
}

void FormWidgetTest::accessibleEditReachesRequest()
{
    QFETCH(QString, label);
    QFETCH(QString, key);
    QFETCH(QString, value);
    makeForm(catalogue);
    m_view->setSelected(u"invite-person"_s);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QWidget *box = nullptr;
    // Finds the edit whose accessible name is the row's label; labels and choice boxes share
    // names, so only editable boxes count.
    for (QWidget *control : m_form->findChildren<QWidget *>()) {
        if (control->accessibleName() == label &&
            (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control)))
            box = control;
    }
    QVERIFY(box);

    // What a voice-control tool does through the accessibility bridge.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible && accessible->editableTextInterface() && accessible->textInterface());
    // Replaces the whole current text, including any default such as the Name row's, with the
    // row's value.
    accessible->editableTextInterface()->replaceText(
        0, accessible->textInterface()->characterCount(), value);
    QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()),
             value);

    // invite-person needs no confirmation, so the click runs it; the default manage script prints
    // "done".
    QTest::mouseClick(runButton(), Qt::LeftButton);
    QTRY_COMPARE(m_view->result(), u"done\n"_s);
    // The fake program records the request sent to manage.mjs; its "values" object holds the
    // fields by key.
    const QJsonObject sent = QJsonDocument::fromJson(m_program->recordedRequest(u"manage.mjs"_s))
                                 .object()
                                 .value(u"values"_s)
                                 .toObject();
    QCOMPARE(sent.value(key).toString(), value);
}

void FormWidgetTest::firstShowingResetsThenDiscovers()
{
    makeForm(catalogue);
    // Nothing is reset or discovered before the form is first shown.
    QVERIFY(m_view->values().isEmpty());
    QVERIFY(m_program->recordedArguments(u"tarnwick.mjs"_s).isEmpty());

    m_form->show();
    // Showing resets setup-lan's fields to empty at once; discovery fills them afterwards, which
    // is why the next check uses QTRY.
    QCOMPARE(m_view->values(), (Values{{u"origin"_s, QString()}, {u"bind"_s, QString()}}));
    QTRY_COMPARE(m_view->fieldValue(u"origin"_s), u"http://10.0.0.2:8080"_s);
    QCOMPARE(m_view->fieldValue(u"bind"_s), u"10.0.0.2"_s);
    const auto edits = m_form->findChildren<QLineEdit *>();
    // The first line edit shows the discovered origin, so the widget follows values set by the
    // view.
    QCOMPARE(edits.at(0)->text(), u"http://10.0.0.2:8080"_s);

    // Exactly one discovery call for the first showing.
    QCOMPARE(m_program->recordedCalls(u"tarnwick.mjs"_s).size(), 1);

    // Showing again neither reseeds nor rediscovers.
    m_view->setFieldValue(u"bind"_s, u"typed"_s);
    m_form->hide();
    m_form->show();
    // Gives any late reset or discovery time to happen before the checks.
    QTest::qWait(200);
    QCOMPARE(m_view->fieldValue(u"bind"_s), u"typed"_s);
    QCOMPARE(m_program->recordedCalls(u"tarnwick.mjs"_s).size(), 1);
}

void FormWidgetTest::pickingAnotherFormResets()
{
    makeForm(catalogue);
    m_form->show();
    // Waits for discovery to deliver its addresses before any other form is picked.
    QTRY_VERIFY(!m_view->addresses().isEmpty());
    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    auto *info = m_form->findChild<QLabel *>(u"info"_s);

    picker->setFocus();
    // Down moves from setup-lan, the first entry, to invite-person, the second.
    QTest::keyClick(picker, Qt::Key_Down);
    QCOMPARE(m_view->selected(), u"invite-person"_s);
    QCOMPARE(info->text(), u"About invite-person"_s);
    QCOMPARE(runButton()->text(), u"Run invite-person"_s);
    // Defaults apply: the Name default, the first Role choice and an empty Buildings box.
    QCOMPARE(
        m_view->values(),
        (Values{{u"name"_s, u"Ada"_s}, {u"role"_s, u"member"_s}, {u"buildings"_s, QString()}}));
    QCOMPARE(m_form->findChild<QLineEdit *>()->text(), u"Ada"_s);

    m_form->findChild<QLineEdit *>()->setText(QString());
    QTest::keyClicks(m_form->findChild<QLineEdit *>(), u"Grace"_s);
    m_view->perform();
    QTRY_COMPARE(m_view->result(), u"done\n"_s);
    // The run leaves the values; picking the form already on screen changes nothing.
    QCOMPARE(m_view->fieldValue(u"name"_s), u"Grace"_s);
    // Emits activated for the index already shown, as re-picking the same entry would; values and
    // result have to survive it.
    picker->activated(picker->currentIndex());
    QCOMPARE(m_view->fieldValue(u"name"_s), u"Grace"_s);
    QCOMPARE(m_view->result(), u"done\n"_s);

    // Another form, then back: defaults again, and the result is gone.
    QTest::keyClick(picker, Qt::Key_Up);
    QCOMPARE(m_view->result(), QString());
    QCOMPARE(m_view->fieldValue(u"origin"_s), u"http://10.0.0.2:8080"_s);
    QTest::keyClick(picker, Qt::Key_Down);
    // Coming back gives invite-person its defaults again, and "Grace" is gone.
    QCOMPARE(m_view->fieldValue(u"name"_s), u"Ada"_s);
}

void FormWidgetTest::runButtonFollowsConfirmationRule_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("asks");

    // Which ids ask is SetupViewTest::confirmationRule's table; here, that
    // the button follows the rule either way.
    QTest::newRow("a form that asks") << u"revoke-person"_s << true;
    QTest::newRow("a form that does not") << u"status"_s << false;
}

void FormWidgetTest::runButtonFollowsConfirmationRule()
{
    QFETCH(QString, id);
    QFETCH(bool, asks);
    makeForm(catalogue);
    m_form->show();
    m_view->setSelected(id);

    QTest::mouseClick(runButton(), Qt::LeftButton);
    // confirm() reports an open question; the view is busy at once only when no question was
    // asked.
    QCOMPARE(m_view->confirm(), asks);
    QCOMPARE(m_view->busy(), !asks);
    if (asks) {
        // Waits for the confirmation alert shown over the form; rejecting it has to end the
        // question without a run.
        QMessageBox *alert = waitForConfirmation(*m_form);
        QVERIFY(alert);
        alert->reject();
    }
    QTRY_VERIFY(!m_view->busy());
    // A rejected alert runs nothing; an unguarded form runs once.
    QCOMPARE(runCount(), asks ? 0 : 1);
}

void FormWidgetTest::alertShowsFormTextsAndValues()
{
    makeForm(catalogue);
    m_form->show();
    m_view->setSelected(u"reinstate-person"_s);
    // Markup in a value must reach the alert as literal text.
    m_view->setFieldValue(u"id"_s, u"p-<b>1</b>"_s);
    m_view->setFieldValue(u"buildings"_s, u"North\nSouth"_s);

    QTest::mouseClick(runButton(), Qt::LeftButton);
    QMessageBox *alert = waitForConfirmation(*m_form);
    QVERIFY(alert);
    // The title is the run label plus a question mark: "Reinstate" gives "Reinstate?", while
    // revoke-, which has no run label, gets "Run revoke-" and so "Run revoke-?".
    QCOMPARE(alert->windowTitle(), u"Reinstate?"_s);
    QCOMPARE(alert->text(), u"Reinstate?"_s);
    QCOMPARE(alert->textFormat(), Qt::PlainText);
    // Values one per line in field order: the id, the default role member, then both Buildings
    // lines.
    QCOMPARE(alert->informativeText(), u"p-<b>1</b>\nmember\nNorth\nSouth"_s);
    const auto *informative = alert->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
    QVERIFY(informative);
    // The informative label is plain text too, so the markup in the id cannot be rendered.
    QCOMPARE(informative->textFormat(), Qt::PlainText);

    const QList<QAbstractButton *> buttons = alert->buttons();
    QCOMPARE(buttons.size(), 2);
    auto *cancel = alert->findChild<QPushButton *>(u"cancelButton"_s);
    auto *confirm = alert->findChild<QPushButton *>(u"confirmButton"_s);
    QCOMPARE(cancel->text(), u"Cancel"_s);
    // Cancel rejects and is also the Escape button, so dismissing the alert never runs the form.
    QCOMPARE(alert->buttonRole(cancel), QMessageBox::RejectRole);
    QCOMPARE(alert->escapeButton(), cancel);
    QCOMPARE(confirm->text(), u"Reinstate"_s);
    // The confirm button carries the run label and the destructive role.
    QCOMPARE(alert->buttonRole(confirm), QMessageBox::DestructiveRole);
    alert->reject();
    // QTRY since the view learns of the rejection through the alert closing.
    QTRY_VERIFY(!m_view->confirm());

    // Other guarded forms show the id alone, or nothing when there is none.
    m_view->setSelected(u"revoke-"_s);
    QTest::mouseClick(runButton(), Qt::LeftButton);
    alert = waitForConfirmation(*m_form);
    QVERIFY(alert);
    QCOMPARE(alert->windowTitle(), u"Run revoke-?"_s);
    QCOMPARE(alert->informativeText(), QString());
    alert->reject();
}

void FormWidgetTest::cancelRunsNothingConfirmRunsOnce()
{
    makeForm(catalogue);
    m_form->show();
    m_view->setSelected(u"revoke-person"_s);
    m_view->setFieldValue(u"id"_s, u"p-3"_s);
    const Values values = m_view->values();

    QTest::mouseClick(runButton(), Qt::LeftButton);
    QMessageBox *alert = waitForConfirmation(*m_form);
    QVERIFY(alert);
    // Escape on the alert acts as Cancel.
    QTest::keyClick(alert, Qt::Key_Escape);
    QTRY_VERIFY(!m_view->confirm());
    // Gives a stray run time to write its line before the count is checked.
    QTest::qWait(200);
    QCOMPARE(runCount(), 0);
    QCOMPARE(m_view->values(), values);
    QCOMPARE(m_view->result(), QString());
    QVERIFY(!m_view->busy());

    QTest::mouseClick(runButton(), Qt::LeftButton);
    alert = waitForConfirmation(*m_form);
    QVERIFY(alert);
    QTest::mouseClick(alert->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
    // The question closes at the moment of the click, before the run finishes.
    QVERIFY(!m_view->confirm());
    QTRY_COMPARE(m_view->result(), u"done\n"_s);
    QTest::qWait(200);
    QCOMPARE(runCount(), 1);
    // The confirmed run sends the id typed before the click.
    QCOMPARE(QJsonDocument::fromJson(m_program->recordedRequest(u"manage.mjs"_s))
                 .object()
                 .value(u"values"_s)
                 .toObject()
                 .value(u"id"_s)
                 .toString(),
             u"p-3"_s);
}

void FormWidgetTest::busyDisablesInputButNotResult()
{
    // The held script gives no output and does not end until release(), so the busy state can be
    // inspected.
    m_program->holdManageScript("finished\\n");
    makeForm(catalogue);
    m_form->show();
    m_view->setSelected(u"invite-person"_s);
    m_view->setFieldValue(u"name"_s, u"Typed"_s);
    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    auto *area = m_form->findChild<QScrollArea *>(u"formArea"_s);
    auto *indicator = m_form->findChild<QProgressBar *>(u"busyIndicator"_s);
    auto *result = m_form->findChild<ResultBox *>(u"resultBox"_s);
    QVERIFY(!indicator->isVisible());

    QTest::mouseClick(runButton(), Qt::LeftButton);
    QVERIFY(m_view->busy());
    QVERIFY(!picker->isEnabled());
    QVERIFY(!area->isEnabled());
    QVERIFY(!m_form->findChild<QLineEdit *>()->isEnabled());
    QVERIFY(!runButton()->isEnabled());
    QVERIFY(indicator->isVisible());
    // A range maximum of 0 makes the progress bar an indeterminate busy indicator.
    QCOMPARE(indicator->maximum(), 0);
    // The result box stays enabled while everything else is disabled, so its text can still be
    // selected and copied.
    QVERIFY(result->isEnabled());
    QCOMPARE(result->toPlainText(), u"Working\u2026"_s);
    // The copy button is hidden during a run, even for a form that can produce an invitation.
    QVERIFY(!m_form->findChild<QPushButton *>(u"copyButton"_s)->isVisible());
    result->selectAll();
    QCOMPARE(result->textCursor().selectedText(), u"Working\u2026"_s);

    QVERIFY(m_program->release());
    QTRY_VERIFY(!m_view->busy());
    QVERIFY(picker->isEnabled());
    QVERIFY(area->isEnabled());
    QVERIFY(runButton()->isEnabled());
    QVERIFY(!indicator->isVisible());
    QCOMPARE(result->toPlainText(), u"finished\n"_s);
    // The run leaves typed values untouched.
    QCOMPARE(m_view->fieldValue(u"name"_s), u"Typed"_s);
}

void FormWidgetTest::copyButtonFollowsInvitation()
{
    // The output has a CRLF line, an invitation line with a trailing space and a second invitation
    // line.
    m_program->setManageScript("printf 'Created.\\r\\nTarnwick invite http://10.0.0.2:8080/i/abc "
                               "\\nTarnwick invite second\\n'");
    makeForm(catalogue);
    m_form->show();
    m_view->setSelected(u"invite-person"_s);
    auto *copy = m_form->findChild<QPushButton *>(u"copyButton"_s);
    QVERIFY(!copy->isVisible());
    QCOMPARE(copy->text(), u"Copy personal invitation"_s);

    // An old clipboard text makes a missing copy show up as a failed comparison.
    QApplication::clipboard()->setText(u"old"_s);
    QTest::mouseClick(runButton(), Qt::LeftButton);
    QTRY_VERIFY(copy->isVisible());
    QTest::mouseClick(copy, Qt::LeftButton);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Only plain text goes to the clipboard.
    QCOMPARE(data->formats(), QStringList{u"text/plain"_s});
    // Only the first invitation line is copied, its trailing space kept; the second is ignored.
    QCOMPARE(data->text(), u"Tarnwick invite http://10.0.0.2:8080/i/abc "_s);

    // Picking another form empties the result, and the button goes.
    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    QVERIFY(!copy->isVisible());
}

void FormWidgetTest::uncopiedInvitationAsks_data()
{
    QTest::addColumn<bool>("anotherForm"); // else another run
    // How the invitation was copied: "" not at all, "button", "keys" (the
    // line selected in the result and Ctrl+C), "part" (a part of it so).
    QTest::addColumn<QString>("copiedBy");
    QTest::addColumn<bool>("discard");

    QTest::newRow("another form, cancelled") << true << QString() << false;
    QTest::newRow("another form, discarded") << true << QString() << true;
    QTest::newRow("another form once copied") << true << u"button"_s << false;
    QTest::newRow("another form once copied with Ctrl+C") << true << u"keys"_s << false;
    QTest::newRow("another form, only a part copied") << true << u"part"_s << false;
    QTest::newRow("another run, cancelled") << false << QString() << false;
    QTest::newRow("another run, discarded") << false << QString() << true;
    QTest::newRow("another run once copied") << false << u"button"_s << false;
    QTest::newRow("another run once copied with Ctrl+C") << false << u"keys"_s << false;
}

void FormWidgetTest::uncopiedInvitationAsks()
{
    QFETCH(bool, anotherForm);
    QFETCH(QString, copiedBy);
    QFETCH(bool, discard);
    // Only a copy of the whole line counts as copied; a part does not.
    const bool copied = copiedBy == u"button" || copiedBy == u"keys";
    m_program->setManageScript("echo run >> \"$(dirname \"$0\")/runs\"; "
                               "printf 'Created.\\nTarnwick invite http://x/i/abc\\n'");
    makeForm(catalogue);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_view->setSelected(u"invite-person"_s);
    m_view->setFieldValue(u"name"_s, u"Typed"_s);
    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    auto *copy = m_form->findChild<QPushButton *>(u"copyButton"_s);
    QTest::mouseClick(runButton(), Qt::LeftButton);
    QTRY_VERIFY(copy->isVisible());
    const QString output = m_view->result();
    if (copiedBy == u"button") {
        QTest::mouseClick(copy, Qt::LeftButton);
    } else if (!copiedBy.isEmpty()) {
        auto *result = m_form->findChild<ResultBox *>(u"resultBox"_s);
        const QString line = u"Tarnwick invite http://x/i/abc"_s;
        QTextCursor cursor = result->textCursor();
        cursor.setPosition(int(output.indexOf(line)));
        // The selection spans the invitation line; for "part" the bool subtracts one and the last
        // character is left out.
        cursor.setPosition(int(output.indexOf(line) + line.size() - (copiedBy == u"part")),
                           QTextCursor::KeepAnchor);
        result->setTextCursor(cursor);
        result->setFocus();
        QTest::keySequence(result, QKeySequence::Copy);
        // The clipboard holds what was selected, one character short for "part".
        QCOMPARE(QApplication::clipboard()->text(), line.chopped(copiedBy == u"part"));
    }
    // The view tracks whether the whole invitation reached the clipboard, whether by the button or
    // by Ctrl+C.
    QCOMPARE(m_view->invitationCopied(), copied);

    // Answers the question raised during the action below, discarding or cancelling according to
    // the row.
    InvitationAnswer answer(discard);
    // While the question is open, the window still shows the form it asks
    // about, the picker too.
    QString shownWhileAsked;
    answer.whileAsked = [&] { shownWhileAsked = picker->currentData().toString(); };
    answer.during([&] {
        // Down moves from invite-person to the next entry, reinstate-person; otherwise the run
        // button is clicked again.
        if (anotherForm) {
            picker->setFocus();
            QTest::keyClick(picker, Qt::Key_Down);
        } else {
            QTest::mouseClick(runButton(), Qt::LeftButton);
        }
    });
    // The question is only asked when the invitation was not copied.
    QCOMPARE(answer.asked.isEmpty(), copied);
    if (!copied) {
        QCOMPARE(shownWhileAsked, u"invite-person"_s);
        QCOMPARE(answer.asked, u"The personal invitation has not been copied."_s);
        QCOMPARE(answer.detail, u"The server does not keep it: once it is gone from this window, "
                                u"it cannot be shown again."_s);
        // Cancel is the default answer, so pressing Return keeps the invitation.
        QVERIFY(answer.cancelIsDefault);
    }
    // The action goes ahead once the invitation was copied or the user chose to discard it.
    const bool goesOn = copied || discard;
    QTRY_VERIFY(!m_view->busy());
    if (!goesOn) {
        // Cancel keeps everything: the form, its values, the output.
        QCOMPARE(m_view->selected(), u"invite-person"_s);
        QCOMPARE(picker->currentData().toString(), u"invite-person"_s);
        QCOMPARE(m_view->fieldValue(u"name"_s), u"Typed"_s);
        QCOMPARE(m_view->result(), output);
        QVERIFY(copy->isVisible());
        QCOMPARE(runCount(), 1);
    } else if (anotherForm) {
        // The picked form arrives with an empty result, so the invitation is gone.
        QCOMPARE(m_view->selected(), u"reinstate-person"_s);
        QCOMPARE(m_view->result(), QString());
    } else {
        QTRY_COMPARE(runCount(), 2);
        // The new run's invitation has not been copied, however the last was.
        QVERIFY(!m_view->invitationCopied());
    }
}

void FormWidgetTest::runEndsWithItsEndInView_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("line");

    // In each row, the line given is the one the box must end on after the run.
    QTest::newRow("300 lines") << QByteArray("seq 1 300") << u"300"_s;
    QTest::newRow("an invitation among them")
        << QByteArray("seq 1 150; echo 'Tarnwick invite http://x/i/abc'; seq 151 300")
        << u"Tarnwick invite http://x/i/abc"_s;
    // Filled in over many turns of the event loop, lines sharing blocks.
    QTest::newRow("200000 lines") << QByteArray("seq 1 200000") << u"200000"_s;
    QTest::newRow("an invitation far down a long output")
        << QByteArray("seq 1 150000; echo 'Tarnwick invite http://x/i/abc'; seq 1 50000")
        << u"Tarnwick invite http://x/i/abc"_s;
    // Where the line also stands inside an earlier line.
    QTest::newRow("the invitation's own line")
        << QByteArray("echo 'Look: Tarnwick invite http://x/i/abc'; seq 1 100; "
                      "echo 'Tarnwick invite http://x/i/abc'; seq 1 100")
        << u"Tarnwick invite http://x/i/abc"_s;
}

void FormWidgetTest::statusLineFollowsTheRun()
{
    // A long latest line is cut to the width there is, never widening the
    // window; a screen reader gets it whole. The ending is shown whole.
    const QString longLine = u"Copying "_s + QString(400, u'x');
    // The pause keeps the run going long enough to check the status line mid-run.
    m_program->setManageScript("echo '" + longLine.toLatin1() + "'; sleep 1.5; echo 'All done'");
    makeForm(catalogue);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const int width = m_form->window()->width();
    m_view->setSelected(u"status"_s);
    auto *status = m_form->findChild<QLabel *>(u"runStatus"_s);
    QVERIFY(status);
    QCOMPARE(status->text(), QString());
    QTest::mouseClick(runButton(), Qt::LeftButton);
    // The result shows the working placeholder as soon as the run starts.
    QCOMPARE(m_view->result(), u"Working\u2026"_s);
    QTRY_VERIFY(status->accessibleName().endsWith(longLine));
    // While running, the status starts with the running-time prefix.
    QVERIFY2(status->text().startsWith(u"Running for 0:0"_s), qPrintable(status->text()));
    QVERIFY2(status->text().endsWith(u"\u2026"_s), qPrintable(status->text()));
    // The shown text is elided to fit the label's width, ending in an ellipsis.
    QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
    // The accessible name carries the view's status, an em dash and the whole latest line.
    QCOMPARE(status->accessibleName(), m_view->status() + u" \u2014 "_s + longLine);
    // The long line did not widen the window.
    QCOMPARE(m_form->window()->width(), width);
    // A longer timeout covers the script's pause and its start-up.
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->busy(), 10000);
    QCOMPARE(m_view->result(), longLine + u"\nAll done\n"_s);
    QVERIFY2(status->text().startsWith(u"Finished in 0:0"_s), qPrintable(status->text()));
    // After the run the status is short enough to show whole, so the text and the accessible name
    // match.
    QCOMPARE(status->accessibleName(), status->text());
}

void FormWidgetTest::runEndsWithItsEndInView()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, line);
    m_program->setManageScript(script);
    makeForm(catalogue);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_view->setSelected(u"status"_s);
    QTest::mouseClick(runButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_view->busy());
    auto *box = m_form->findChild<ResultBox *>(u"resultBox"_s);
    // The box may still be filling after the view is no longer busy, as it is with 200000 lines,
    // so this waits for it to finish.
    QTRY_VERIFY(!box->isFilling());

    // The line that starts there, whole, in the box's view; the first line
    // scrolled away; the cursor at the line, so keys go on from there.
    const QString &result = m_view->result();
    // The line is searched with a newline on both sides; +1 skips the leading newline. A number is
    // found last, an invitation first, so "Look: ..." never matches because it does not follow a
    // newline.
    qsizetype at = result.lastIndexOf(u'\n' + line + u'\n') + 1;
    if (line.startsWith(u"Tarnwick invite"_s))
        at = result.indexOf(u'\n' + line + u'\n') + 1;
    // A missing line gives -1 + 1 = 0, which fails here.
    QVERIFY(at > 0);
    // Maps an output position to the box's document position and returns the on-screen rectangle
    // there.
    const auto shownAt = [box](qsizetype position) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(box->documentPosition(position));
        return box->cursorRect(cursor);
    };
    const QRect viewport = box->viewport()->rect();
    QVERIFY2(viewport.contains(shownAt(at)) && viewport.contains(shownAt(at + line.size())),
             qPrintable(u"line at %1, view %2 high"_s.arg(shownAt(at).y()).arg(viewport.height())));
    QVERIFY(!viewport.contains(shownAt(0)));
    // The cursor sits at the invitation line's start, or at the end of the output when there is no
    // invitation.
    QCOMPARE(box->outputPosition(box->textCursor().position()),
             line.startsWith(u"Tarnwick invite"_s) ? at : result.size());

    // It stays in view as the window grows and shrinks.
    m_form->resize(m_form->width(), m_form->height() + 300);
    // Growing by 300 points takes the box to its 210 cap.
    QTRY_COMPARE(box->height(), 210);
    QVERIFY(box->viewport()->rect().contains(shownAt(at)));
    m_form->resize(520, 530);
    QTRY_COMPARE(box->height(), 140);
    QVERIFY(box->viewport()->rect().contains(shownAt(at)));
}

void FormWidgetTest::returnPressesFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");

    QTest::newRow("run, Return") << u"runButton"_s << int(Qt::Key_Return);
    QTest::newRow("run, Enter") << u"runButton"_s << int(Qt::Key_Enter);
    QTest::newRow("copy, Return") << u"copyButton"_s << int(Qt::Key_Return);
    QTest::newRow("copy, Enter") << u"copyButton"_s << int(Qt::Key_Enter);
}

void FormWidgetTest::returnPressesFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    m_program->setManageScript("echo run >> \"$(dirname \"$0\")/runs\"; "
                               "echo 'Tarnwick invite http://x/i/abc'");
    makeForm(catalogue);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_view->setSelected(u"status"_s);
    if (button == u"copyButton") {
        // The copy case first runs once, so the copy button has an invitation to copy.
        m_view->perform();
        QTRY_VERIFY(m_form->findChild<QPushButton *>(button)->isVisible());
        QApplication::clipboard()->setText(u"old"_s);
    }
    auto *pressed = m_form->findChild<QPushButton *>(button);
    pressed->setFocus();
    QVERIFY(pressed->hasFocus());
    // Both Return and Enter are expected to press the focused button.
    QTest::keyClick(pressed, Qt::Key(key));
    if (button == u"runButton") {
        // The run case counts one run and shows the script's output.
        QTRY_COMPARE(runCount(), 1);
        QTRY_COMPARE(m_view->result(), u"Tarnwick invite http://x/i/abc\n"_s);
    } else {
        QCOMPARE(QApplication::clipboard()->text(), u"Tarnwick invite http://x/i/abc"_s);
        // The copy case fills the clipboard and marks the invitation as copied.
        QVERIFY(m_view->invitationCopied());
    }
}

void FormWidgetTest::showsTextsAsWritten()
{
    // Title, info and run label all hold markup, and the run label also holds an ampersand.
    makeForm({{u"a"_s, u"<b>Title</b>"_s, u"<i>info</i> & more"_s, u"&Run <b>it</b>"_s, {}}});
    m_form->show();
    auto *info = m_form->findChild<QLabel *>(u"info"_s);
    // The info is shown as plain text, not rendered as rich text.
    QCOMPARE(info->textFormat(), Qt::PlainText);
    QCOMPARE(info->text(), u"<i>info</i> & more"_s);
    QCOMPARE(m_form->findChild<QComboBox *>(u"picker"_s)->currentText(), u"<b>Title</b>"_s);
    // The ampersand is shown rather than taken for a shortcut mark.
    QCOMPARE(QAccessible::queryAccessibleInterface(runButton())->text(QAccessible::Name),
             u"&Run <b>it</b>"_s);
}

void FormWidgetTest::showsHostileTextsWithoutHarm()
{
    // What a catalogue may hold and still decode: NUL, lone surrogates and
    // very long texts.
    const QString nul = u"Ti"_s + QChar(0) + u"tle"_s;
    const QString lone = u"info "_s + QChar(0xD800) + u" end "_s + QChar(0xDC00);
    // A 1,000,000-character info, and below a 100,000-character default, test sizes far beyond
    // normal.
    const QString longInfo = u"word "_s.repeated(200'000);
    makeForm({{u"a"_s, nul, lone, u"Run"_s, {{u"k"_s, nul}}},
              {u"b"_s, u"Long"_s, longInfo, u"Run"_s, {{u"k"_s, QString(100'000, u'x')}}}});
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->findChild<QComboBox *>(u"picker"_s)->currentText(), nul);
    QCOMPARE(m_form->findChild<QLabel *>(u"info"_s)->text(), lone);
    // A successful grab means the widget painted with these texts.
    QVERIFY(!m_form->grab().isNull());

    m_view->setSelected(u"b"_s);
    // QTRY gives the long info time to be set and laid out.
    QTRY_COMPARE(m_form->findChild<QLabel *>(u"info"_s)->text(), longInfo);
    QVERIFY(!m_form->grab().isNull());
}

void FormWidgetTest::tabOrderRunsTopToBottom()
{
    makeForm(catalogue);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_view->setSelected(u"invite-person"_s);
    auto *picker = m_form->findChild<QComboBox *>(u"picker"_s);
    // Tab starts from the picker, the top of the column.
    picker->setFocus();
    QTRY_VERIFY(m_form->findChild<QLineEdit *>()->isVisible());

    QStringList order;
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        // Records the accessible name if there is one, else the object name, which the run button
        // is identified by.
        order.append(focused->accessibleName().isEmpty() ? focused->objectName()
                                                         : focused->accessibleName());
    }
    // Field rows in order, the run button, the result box, then back round to the picker; the
    // hidden copy button takes no place.
    QCOMPARE(order, (QStringList{u"Name"_s, u"Role"_s, u"Buildings"_s, u"runButton"_s, u"Result"_s,
                                 u"Operation"_s}));
}

// Creates the application object that widget tests need and runs every test slot.
QTEST_MAIN(FormWidgetTest)
#include "FormWidgetTest.moc"
