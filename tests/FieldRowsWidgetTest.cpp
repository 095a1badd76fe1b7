/*
 * Tests FieldRowsWidget, which lays out a heading and its controls for each field row of a
 * SetupView and keeps those controls and the view's stored field values in step. Each test builds
 * a view through viewOf from rows given as string lists (key, label, then an optional kind and an
 * optional extra piece), builds the widget over it, then drives the controls by keys, clipboard,
 * drag and drop, input method events and the accessibility interface. It checks the view's
 * fieldValue and its valueChanged signal after each step. Layout checks read the widget's vertical
 * layout through shapeOf and itemsOf. Some tests load the shipped catalogue whose path the
 * TARNWICK_SHIPPED_CATALOGUE macro names.
 */
#include "window/FieldRowsWidget.h"

#include "ScriptedChooser.h"
#include "TestServices.h"
#include "catalogue/Catalogue.h"
#include "form/SetupView.h"
#include "window/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The ways text gets into a box.
enum class Entry
{
    // Each value picks one branch of the switch in everyEntryReachesValue; Typing adds nothing to
    // the word every row types first.
    Typing,
    Paste,
    InputMethod,
    // Drops text at the end of the box's first line through dropAtEndOfFirstLine.
    Drop,
    Undo,
    Redo,
    // Replaces the whole text through the box's editable text accessibility interface.
    Accessibility
};

// What is done to a "lines" box at its cursor or selection.
enum class LinesEdit
{
    Type,
    Paste,
    // Pastes, then checks that undo restores the shown value before redoing.
    PasteUndoRedo,
    DropOnFirstLine,
    InputMethod,
    Return,
    ShiftReturn,
    Backspace,
    // Deletes, then checks that the value changed before undoing.
    BackspaceUndo,
    // Cuts the selection, moves the cursor to the end and pastes there.
    CutPasteAtEnd
};

// These declarations let QTest::addColumn and QFETCH carry the chooser's optional answer, the two
// edit enums and a whole list of field rows in data columns.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(LinesEdit)
Q_DECLARE_METATYPE(QList<QStringList>)

class FieldRowsWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot runs before the test slot of the same name and adds rows; the test then runs
    // once for each row.
    void controlsByKind_data();
    void controlsByKind();
    void rowsStayPackedAtAnyHeight_data();
    void rowsStayPackedAtAnyHeight();
    void wrappedHeadingTakesItsLines();
    void measuresRowsBeforeBuildingThem_data();
    void measuresRowsBeforeBuildingThem();
    void choiceOffersEveryPiece_data();
    void choiceOffersEveryPiece();
    void choiceKeepsUnknownValue();
    void typingKeepsFocusAndCursor();
    void everyEntryReachesValue_data();
    void everyEntryReachesValue();
    void outsideChangeUpdatesOnlyItsControls();
    void addressMenuWritesOriginThenBind();
    void linesBoxKeepsBreaksAndHeight();
    void linesBoxKeepsLineEnds_data();
    void linesBoxKeepsLineEnds();
    void linesBoxBorderFollowsPalette();
    void browseAsksChooserByKind_data();
    void browseAsksChooserByKind();
    void returnPressesFocusedButton_data();
    void returnPressesFocusedButton();
    void showsCatalogueTextsAsWritten();
    void rebuildsOnlyOnRebuild();

private:
    static std::unique_ptr<SetupView> viewOf(QList<QStringList> rows);
};

namespace {

// The children of the rows' layout after each heading, described by type.
QStringList shapeOf(const FieldRowsWidget &rows)
{
    QStringList shape;
    // The rows' layout is taken to be a QVBoxLayout.
    auto *layout = qobject_cast<QVBoxLayout *>(rows.layout());
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        // Stretch spacers have no shape of their own and are left out.
        if (item->spacerItem())
            continue;
        // Only the path line is a nested layout; it reads as the box's class name, a plus sign and
        // the button's text, e.g. "QLineEdit+Browse…".
        if (QLayout *line = item->layout()) {
            // The path line: the box, then the button to its right.
            shape.append(QString::fromLatin1(line->itemAt(0)->widget()->metaObject()->className()) +
                         u'+' + qobject_cast<QPushButton *>(line->itemAt(1)->widget())->text());
            continue;
        }
        // Headings carry the object name "heading" and are skipped, so the shape lists controls
        // only; a lan-address row gives "QPushButton", "QLineEdit".
        if (item->widget()->objectName() != u"heading")
            shape.append(QString::fromLatin1(item->widget()->metaObject()->className()));
    }
    return shape;
}

} // namespace

std::unique_ptr<SetupView> FieldRowsWidgetTest::viewOf(QList<QStringList> rows)
{
    // A view with one operation whose id is "form" and whose fields are the given rows;
    // TestServices::unused() supplies its services.
    auto view = std::make_unique<SetupView>(
        QList<Operation>{{u"form"_s, u"Form"_s, u"Info"_s, u"Run"_s, std::move(rows)}},
        TestServices::unused());
    // The view is reset before any widget is built over it.
    view->reset();
    return view;
}

void FieldRowsWidgetTest::controlsByKind_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QStringList>("shape");

    // The button text ends in a single ellipsis character, not three dots.
    const QString browse = u"Browse\u2026"_s;
    // A row with no kind gets a one-line box.
    QTest::newRow("two positions") << QStringList{u"k"_s, u"Key"_s} << QStringList{u"QLineEdit"_s};
    QTest::newRow("text") << QStringList{u"k"_s, u"Key"_s, u"text"_s}
                          << QStringList{u"QLineEdit"_s};
    QTest::newRow("choice") << QStringList{u"k"_s, u"Key"_s, u"choice"_s, u"a|b"_s}
                            << QStringList{u"QComboBox"_s};
    // Kinds match only in lower case: "Choice" and "Open" fall back to a one-line box, as does an
    // unknown kind.
    QTest::newRow("Choice is text")
        << QStringList{u"k"_s, u"Key"_s, u"Choice"_s, u"a|b"_s} << QStringList{u"QLineEdit"_s};
    // A lan-address row gives the menu button, then its own one-line box.
    QTest::newRow("lan-address") << QStringList{u"origin"_s, u"Key"_s, u"lan-address"_s}
                                 << QStringList{u"QPushButton"_s, u"QLineEdit"_s};
    QTest::newRow("lines") << QStringList{u"k"_s, u"Key"_s, u"lines"_s}
                           << QStringList{u"LinesBox"_s};
    QTest::newRow("open") << QStringList{u"k"_s, u"Key"_s, u"open"_s}
                          << QStringList{u"QLineEdit+"_s + browse};
    QTest::newRow("save") << QStringList{u"k"_s, u"Key"_s, u"save"_s}
                          << QStringList{u"QLineEdit+"_s + browse};
    QTest::newRow("folder") << QStringList{u"k"_s, u"Key"_s, u"folder"_s}
                            << QStringList{u"QLineEdit+"_s + browse};
    QTest::newRow("Open is text") << QStringList{u"k"_s, u"Key"_s, u"Open"_s}
                                  << QStringList{u"QLineEdit"_s};
    QTest::newRow("unknown kind") << QStringList{u"k"_s, u"Key"_s, u"colour"_s, u"red"_s}
                                  << QStringList{u"QLineEdit"_s};
}

void FieldRowsWidgetTest::controlsByKind()
{
    QFETCH(QStringList, row);
    QFETCH(QStringList, shape);
    auto view = viewOf({row});
    FieldRowsWidget rows(*view);
    // The size and showing give the layout real geometry.
    rows.resize(400, 300);
    rows.show();

    auto *layout = qobject_cast<QVBoxLayout *>(rows.layout());
    // A spacing of 10 and margins of 2 are the numbers the packing tests below count on.
    QCOMPARE(layout->spacing(), 10);
    QCOMPARE(layout->contentsMargins(), QMargins(2, 2, 2, 2));
    // The layout's first item is the row's heading label.
    auto *heading = qobject_cast<QLabel *>(layout->itemAt(0)->widget());
    QVERIFY(heading);
    QCOMPARE(heading->text(), row.at(1));
    // Plain text keeps the label from being read as markup.
    QCOMPARE(heading->textFormat(), Qt::PlainText);
    QCOMPARE(shapeOf(rows), shape);

    // Every one-line box shows the label as placeholder; the other
    // controls are named by the label for assistive technology.
    QWidget *buddy = heading->buddy();
    // Each heading must have a buddy control to name.
    QVERIFY(buddy);
    QCOMPARE(buddy->accessibleName(), row.at(1));
    // Screen readers find the heading as the control's label.
    const auto labels = QAccessible::queryAccessibleInterface(buddy)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.constFirst().first->object(), heading);
    for (const QLineEdit *edit : rows.findChildren<QLineEdit *>())
        QCOMPARE(edit->placeholderText(), row.at(1));
    for (const QPlainTextEdit *box : rows.findChildren<QPlainTextEdit *>())
        QCOMPARE(box->placeholderText(), QString());
    // Each Browse… button is named after its row, e.g. "Browse… Key".
    for (const QPushButton *button : rows.findChildren<QPushButton *>(u"browse"_s))
        QCOMPARE(button->accessibleName(), u"Browse\u2026 "_s + row.at(1));
}

namespace {

// Where each item of the rows' layout is, top to bottom: headings and
// controls, the path line as one.
QList<QPair<QRect, QWidget *>> itemsOf(const FieldRowsWidget &rows)
{
    QList<QPair<QRect, QWidget *>> items;
    QLayout *layout = rows.layout();
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (item->spacerItem())
            continue;
        QWidget *widget = item->widget();
        // A widget gives its own geometry; the path line has no widget, so its layout item's
        // geometry is used and the pointer is null.
        items.append({widget ? widget->geometry() : item->geometry(), widget});
    }
    return items;
}

} // namespace

void FieldRowsWidgetTest::rowsStayPackedAtAnyHeight_data()
{
    QTest::addColumn<int>("height");

    // Height 0 leaves the window at the size it opens with.
    QTest::newRow("as it opens") << 0;
    QTest::newRow("520 x 980") << 980;
    QTest::newRow("520 x 2000") << 2000;
}

void FieldRowsWidgetTest::rowsStayPackedAtAnyHeight()
{
    QFETCH(int, height);
    const QString shipped = QStringLiteral(TARNWICK_SHIPPED_CATALOGUE);
    QVERIFY2(QFileInfo(shipped).isFile(), "TARNWICK_SHIPPED_CATALOGUE names no catalogue file");
    // The shipped catalogue must exist at the path the build gives; the window shows its setup
    // view.
    MainWindow window(Catalogue::load(shipped), TestServices::unused());
    QVERIFY(window.setupView());
    // This operation is expected to have three rows, one of them a choice.
    window.setupView()->setSelected(u"reinstate-person"_s);
    if (height > 0)
        window.resize(520, height);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *rows = window.findChild<FieldRowsWidget *>();
    // Waiting until the combo box shows means the rows are built and laid out.
    QTRY_VERIFY(rows->findChild<QComboBox *>() && rows->findChild<QComboBox *>()->isVisible());

    // Heading, control; heading, control; heading, control.
    const auto items = itemsOf(*rows);
    QCOMPARE(items.size(), 6);
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QRect place = items.at(index).first;
        // Headings sit at even indexes, their controls at odd ones.
        if (index % 2 == 0) {
            auto *heading = qobject_cast<QLabel *>(items.at(index).second);
            QVERIFY(heading);
            // As high as its text, which is one line here.
            QCOMPARE(place.height(), heading->heightForWidth(heading->width()));
            // Under two line spacings proves the heading took one line.
            QVERIFY2(
                place.height() < 2 * heading->fontMetrics().lineSpacing(),
                qPrintable(u"heading %1 is %2 high"_s.arg(heading->text()).arg(place.height())));
        }
        if (index > 0) {
            const QRect above = items.at(index - 1).first;
            // QRect::bottom() is top + height - 1, hence the extra 1: an item ending at bottom 21
            // followed by one at top 32 leaves 32 - 21 - 1 = 10, the layout's spacing.
            QCOMPARE(place.top() - above.bottom() - 1, 10);
        }
    }
    // The first item starts at the top margin of 2.
    QCOMPARE(items.constFirst().first.top(), 2);
    // What the rows do not need stays below the last one.
    const auto *area = window.findChild<QScrollArea *>(u"formArea"_s);
    // The rows widget fills the scroll area's viewport rather than shrinking to its rows.
    QCOMPARE(rows->height(), area->viewport()->height());
    // The last item, plus the bottom margin of 2, fits inside the widget.
    QVERIFY(items.constLast().first.bottom() + 1 + 2 <= rows->height());
    if (height > 0)
        QVERIFY(rows->height() - items.constLast().first.bottom() > height / 3);
}

void FieldRowsWidgetTest::wrappedHeadingTakesItsLines()
{
    // The phrase is 32 characters, so the label runs to 256 and wraps many times at a width of
    // 300.
    const QString label = u"A heading that goes on and on, "_s.repeated(8);
    auto view = viewOf({{u"k"_s, label}, {u"after"_s, u"After"_s}});
    FieldRowsWidget rows(*view);
    rows.resize(300, 1200);
    rows.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rows));
    const auto items = itemsOf(rows);
    auto *heading = qobject_cast<QLabel *>(items.constFirst().second);
    // At least four lines are needed at this width.
    QVERIFY(heading->height() >= 4 * heading->fontMetrics().lineSpacing());
    QCOMPARE(heading->height(), heading->heightForWidth(heading->width()));
    // Items 0 and 1 are the long heading and its box, item 2 the next heading; both gaps stay 10.
    QCOMPARE(items.at(1).first.top() - items.at(0).first.bottom() - 1, 10);
    QCOMPARE(items.at(2).first.top() - items.at(1).first.bottom() - 1, 10);
}

void FieldRowsWidgetTest::measuresRowsBeforeBuildingThem_data()
{
    QTest::addColumn<QList<QStringList>>("fields");
    QTest::addColumn<int>("width");

    const QString shipped = QStringLiteral(TARNWICK_SHIPPED_CATALOGUE);
    // One row per shipped operation, named by its id, all at width 484.
    for (const Operation &operation : Catalogue::load(shipped))
        QTest::newRow(operation.id.toUtf8()) << operation.fields << 484;
    // The last heading is long so that it wraps, above all at the narrow width of 200.
    const QList<QStringList> everyKind{{u"a"_s, u"Plain"_s},
                                       {u"b"_s, u"Choice & more"_s, u"choice"_s, u"x|y"_s},
                                       {u"origin"_s, u"Address"_s, u"lan-address"_s},
                                       {u"c"_s, u"Lines"_s, u"lines"_s},
                                       {u"d"_s, u"File"_s, u"open"_s},
                                       {u"e"_s, u"A heading that goes on and on, "_s.repeated(6)}};
    QTest::newRow("every kind, wide") << everyKind << 484;
    QTest::newRow("every kind, narrow") << everyKind << 200;
    // A view with no rows is measured as well.
    QTest::newRow("no rows") << QList<QStringList>() << 484;
}

void FieldRowsWidgetTest::measuresRowsBeforeBuildingThem()
{
    QFETCH(QList<QStringList>, fields);
    QFETCH(int, width);
    // The measuring widget is built over an empty view, so heightFor works from the field list
    // alone.
    auto empty = viewOf({});
    FieldRowsWidget measuring(*empty);
    const int measured = measuring.heightFor(fields, width);

    auto view = viewOf(fields);
    FieldRowsWidget rows(*view);
    rows.resize(width, 2000);
    rows.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rows));
    // Rows without a heading to wrap have no height for width of their own.
    QCOMPARE(measured,
             rows.hasHeightForWidth() ? rows.heightForWidth(width) : rows.sizeHint().height());
    const auto items = itemsOf(rows);
    // With no rows there is no last item to compare against.
    if (!items.isEmpty())
        QCOMPARE(measured, items.constLast().first.bottom() + 1 + 2);
}

void FieldRowsWidgetTest::choiceOffersEveryPiece_data()
{
    QTest::addColumn<QString>("choices");
    QTest::addColumn<QStringList>("items");

    // The choices are split at every bar and empty pieces are kept, so "|a||b" gives four items.
    QTest::newRow("two") << u"member|guest"_s << QStringList{u"member"_s, u"guest"_s};
    QTest::newRow("no bar") << u"only"_s << QStringList{u"only"_s};
    // An empty string still gives one item, itself empty.
    QTest::newRow("empty") << QString() << QStringList{QString()};
    QTest::newRow("trailing bar") << u"a|"_s << QStringList{u"a"_s, QString()};
    QTest::newRow("leading and double bars")
        << u"|a||b"_s << QStringList{QString(), u"a"_s, QString(), u"b"_s};
    // Markup and ampersands are shown as written.
    QTest::newRow("markup is text") << u"<b>x</b>|&y"_s << QStringList{u"<b>x</b>"_s, u"&y"_s};
}

void FieldRowsWidgetTest::choiceOffersEveryPiece()
{
    QFETCH(QString, choices);
    QFETCH(QStringList, items);
    auto view = viewOf({{u"role"_s, u"Role"_s, u"choice"_s, choices}});
    FieldRowsWidget rows(*view);
    auto *box = rows.findChild<QComboBox *>();
    QVERIFY(box);

    QStringList shown;
    for (int index = 0; index < box->count(); ++index)
        shown.append(box->itemText(index));
    QCOMPARE(shown, items);
    // The default is the first piece, shown as chosen.
    QCOMPARE(box->currentIndex(), 0);
    // Building the row stores the first piece as the field's value.
    QCOMPARE(view->fieldValue(u"role"_s), items.constFirst());

    box->setFocus();
    // End moves to the last item, and that choice reaches the view.
    QTest::keyClick(box, Qt::Key_End);
    QCOMPARE(view->fieldValue(u"role"_s), items.constLast());
}

void FieldRowsWidgetTest::choiceKeepsUnknownValue()
{
    auto view = viewOf({{u"role"_s, u"Role"_s, u"choice"_s, u"member|guest"_s}});
    FieldRowsWidget rows(*view);
    auto *box = rows.findChild<QComboBox *>();
    // A value that matches no item leaves the combo box with no current item while the stored
    // value stays "owner".
    view->setFieldValue(u"role"_s, u"owner"_s);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(view->fieldValue(u"role"_s), u"owner"_s);
    // A value that matches an item selects it.
    view->setFieldValue(u"role"_s, u"guest"_s);
    QCOMPARE(box->currentText(), u"guest"_s);
}

void FieldRowsWidgetTest::typingKeepsFocusAndCursor()
{
    auto view = viewOf({{u"name"_s, u"Name"_s}, {u"email"_s, u"E-mail"_s}});
    FieldRowsWidget rows(*view);
    rows.show();
    QVERIFY(QTest::qWaitForWindowActive(&rows));
    auto edits = rows.findChildren<QLineEdit *>();
    QCOMPARE(edits.size(), 2);
    QLineEdit *name = edits.at(0);
    name->setFocus();
    // The spy starts after focus is set, so it counts only the keys typed.
    QSignalSpy changed(view.get(), &SetupView::valueChanged);

    QTest::keyClicks(name, u"Ada"_s);
    // Each key stores the value once: three changes for "Ada".
    QCOMPARE(changed.size(), 3);
    QCOMPARE(view->fieldValue(u"name"_s), u"Ada"_s);
    // Left puts the cursor before the last "a" at position 2, so "x" gives "Adxa" with the cursor
    // at 3.
    QTest::keyClick(name, Qt::Key_Left);
    QTest::keyClicks(name, u"x"_s);
    QCOMPARE(view->fieldValue(u"name"_s), u"Adxa"_s);
    QCOMPARE(name->cursorPosition(), 3);
    QVERIFY(name->hasFocus());
    // The same line edit is still there, so storing typed values does not replace the controls.
    QCOMPARE(rows.findChildren<QLineEdit *>().constFirst(), name);

    // Return stores nothing further.
    changed.clear();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(changed.size(), 0);
}

namespace {

// Drops text from another application at the end of the box's first line.
void dropAtEndOfFirstLine(QWidget *box, const QString &text)
{
    QMimeData dropped;
    dropped.setText(text);
    auto *lines = qobject_cast<QPlainTextEdit *>(box);
    // A plain text edit takes drops on its viewport, not on itself.
    QWidget *target = lines ? lines->viewport() : box;
    // Four pixels in from the right and eight down lands at the end of the first line.
    const QPoint end(target->width() - 4, 8);
    // The enter event comes first so that the target accepts the drop that follows.
    QDragEnterEvent enter(end, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(end, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QString textOf(QWidget *box)
{
    // A line edit's text is already the stored form.
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        return edit->text();
    // The document's own text: toPlainText would show a no-break space as a space.
    return qobject_cast<QPlainTextEdit *>(box)->document()->toRawText().replace(
        QChar::ParagraphSeparator, u'\n');
}

} // namespace

void FieldRowsWidgetTest::everyEntryReachesValue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("value");

    // Every entry runs once for a text box and once for a lines box.
    for (const QString &kind : {u"text"_s, u"lines"_s}) {
        // Row names read as "text box, paste", "lines box, drop" and so on.
        const QByteArray box = kind.toLatin1() + " box, ";
        QTest::newRow(box + "typing") << kind << Entry::Typing << u"typed"_s;
        // A no-break space stays what it is.
        QTest::newRow(box + "paste") << kind << Entry::Paste << u"typed pas\u00a0ted"_s;
        QTest::newRow(box + "input method") << kind << Entry::InputMethod << u"typed\u00fc"_s;
        QTest::newRow(box + "drop") << kind << Entry::Drop << u"typeddropped"_s;
        // Undo after typing is expected to take back the whole typed word.
        QTest::newRow(box + "undo") << kind << Entry::Undo << QString();
        QTest::newRow(box + "redo") << kind << Entry::Redo << u"typed"_s;
        QTest::newRow(box + "assistive technology")
            << kind << Entry::Accessibility << u"set by a screen reader"_s;
    }
}

void FieldRowsWidgetTest::everyEntryReachesValue()
{
    QFETCH(QString, kind);
    QFETCH(Entry, entry);
    QFETCH(QString, value);
    auto view = viewOf({{u"k"_s, u"Key"_s, kind}});
    FieldRowsWidget rows(*view);
    rows.show();
    QVERIFY(QTest::qWaitForWindowActive(&rows));
    // A text row gives a line edit; a lines row gives a plain text edit.
    QWidget *box = rows.findChild<QLineEdit *>();
    if (!box)
        box = rows.findChild<QPlainTextEdit *>();
    box->setFocus();
    // Every row first types "typed", so each entry starts from a known value.
    QTest::keyClicks(box, u"typed"_s);
    QCOMPARE(view->fieldValue(u"k"_s), u"typed"_s);
    // The spy starts after the typing, so it counts only the entry's own changes.
    QSignalSpy changed(view.get(), &SetupView::valueChanged);

    switch (entry) {
    case Entry::Typing:
        break;
    case Entry::Paste:
        QApplication::clipboard()->setText(u" pas\u00a0ted"_s);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Entry::InputMethod: {
        // A commit string with no preedit text inserts the character as if an input method had
        // composed it.
        QInputMethodEvent composed;
        composed.setCommitString(u"\u00fc"_s);
        QApplication::sendEvent(box, &composed);
        break;
    }
    case Entry::Drop:
        dropAtEndOfFirstLine(box, u"dropped"_s);
        break;
    case Entry::Undo:
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        break;
    case Entry::Redo:
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case Entry::Accessibility: {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible && accessible->editableTextInterface() && accessible->textInterface());
        // Replacing from 0 over the character count replaces the whole text.
        accessible->editableTextInterface()->replaceText(
            0, accessible->textInterface()->characterCount(), u"set by a screen reader"_s);
        break;
    }
    }

    QCOMPARE(textOf(box), value);
    QCOMPARE(view->fieldValue(u"k"_s), value);
    // Typing changes nothing after the spy starts, and Redo ends at the value it started from, so
    // neither has to have signalled.
    if (entry != Entry::Typing && entry != Entry::Redo)
        QVERIFY(!changed.isEmpty());
    // Showing the stored value again changes nothing further.
    const qsizetype changes = changed.size();
    // Storing the value the box already shows sends no signal and leaves the text alone.
    view->setFieldValue(u"k"_s, value);
    QCOMPARE(changed.size(), changes);
    QCOMPARE(textOf(box), value);
}

void FieldRowsWidgetTest::outsideChangeUpdatesOnlyItsControls()
{
    auto view = viewOf({{u"origin"_s, u"Origin"_s}, {u"bind"_s, u"Bind"_s}});
    FieldRowsWidget rows(*view);
    rows.show();
    QVERIFY(QTest::qWaitForWindowActive(&rows));
    auto edits = rows.findChildren<QLineEdit *>();
    QLineEdit *origin = edits.at(0);
    QLineEdit *bind = edits.at(1);
    origin->setFocus();
    QTest::keyClicks(origin, u"http://typed"_s);
    origin->setSelection(2, 3);

    // A change made from outside to one field must not touch another box's selection or focus.
    view->setFieldValue(u"bind"_s, u"10.0.0.2"_s);
    QCOMPARE(bind->text(), u"10.0.0.2"_s);
    QCOMPARE(origin->selectedText(), u"tp:"_s);
    QVERIFY(origin->hasFocus());
}

void FieldRowsWidgetTest::addressMenuWritesOriginThenBind()
{
    // The menu writes to the fields keyed origin and bind, not to the lan-address row's own field.
    auto view = viewOf({{u"lan"_s, u"Address"_s, u"lan-address"_s},
                        {u"origin"_s, u"Origin"_s},
                        {u"bind"_s, u"Bind"_s}});
    FieldRowsWidget rows(*view);
    auto *menuButton = rows.findChild<QPushButton *>(u"addressMenu"_s);
    QVERIFY(menuButton);
    QCOMPARE(menuButton->text(), u"Choose a network interface"_s);
    // The menu button stays disabled until there are addresses, while the row's own box can be
    // typed into.
    QVERIFY(!menuButton->isEnabled());
    auto *own = rows.findChildren<QLineEdit *>().constFirst();
    QVERIFY(own->isEnabled());
    QTest::keyClicks(own, u"typed"_s);
    QCOMPARE(view->fieldValue(u"lan"_s), u"typed"_s);

    // In each address the third string is shown as its name, the first follows it in the menu and
    // goes to origin, and the second goes to bind.
    view->setAddresses({{u"http://10.0.0.2:8080"_s, u"10.0.0.2"_s, u"eth0"_s},
                        {u"http://[fd00::5]:8080"_s, u"fd00::5"_s, u"A&B"_s}});
    QVERIFY(menuButton->isEnabled());
    const QList<QAction *> items = menuButton->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0)->text(), u"eth0 \u00b7 http://10.0.0.2:8080"_s);
    // An ampersand in a name is shown, not taken for a shortcut mark.
    QCOMPARE(items.at(1)->iconText(), u"A&B \u00b7 http://[fd00::5]:8080"_s);

    QSignalSpy changed(view.get(), &SetupView::valueChanged);
    // Picking the second item stores origin, then bind, as two changes in that order, and leaves
    // the row's own value as typed.
    items.at(1)->trigger();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), u"origin"_s);
    QCOMPARE(changed.at(1).at(0).toString(), u"bind"_s);
    QCOMPARE(view->fieldValue(u"lan"_s), u"typed"_s);
    QCOMPARE(own->text(), u"typed"_s);
    // In child order the second line edit is origin's box and the third is bind's.
    QCOMPARE(rows.findChildren<QLineEdit *>().at(1)->text(), u"http://[fd00::5]:8080"_s);
    QCOMPARE(rows.findChildren<QLineEdit *>().at(2)->text(), u"fd00::5"_s);

    // An empty address list disables the menu again.
    view->setAddresses({});
    QVERIFY(!menuButton->isEnabled());
}

void FieldRowsWidgetTest::linesBoxKeepsBreaksAndHeight()
{
    auto view = viewOf({{u"buildings"_s, u"Buildings"_s, u"lines"_s}, {u"after"_s, u"After"_s}});
    FieldRowsWidget rows(*view);
    rows.show();
    QVERIFY(QTest::qWaitForWindowActive(&rows));
    auto *box = rows.findChild<QPlainTextEdit *>();
    // The lines box has a fixed height of 52.
    QCOMPARE(box->height(), 52);
    // Tab moves focus instead of inserting a tab, as the end of this test shows.
    QVERIFY(box->tabChangesFocus());
    QCOMPARE(box->lineWidth(), 1);

    box->setFocus();
    QTest::keyClicks(box, u"North"_s);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, u"South"_s);
    // Return stores a line feed.
    QCOMPARE(view->fieldValue(u"buildings"_s), u"North\nSouth"_s);

    // Forty lines do not grow the box; it stays 52 high.
    view->setFieldValue(u"buildings"_s, QString(u"Hall\n"_s).repeated(40));
    QCOMPARE(box->height(), 52);
    QCOMPARE(box->toPlainText(), QString(u"Hall\n"_s).repeated(40));

    // Showing a value that holds CR does not rewrite the stored value.
    view->setFieldValue(u"buildings"_s, u"A\r\nB"_s);
    QCOMPARE(view->fieldValue(u"buildings"_s), u"A\r\nB"_s);

    // Tab leaves the lines box for the next row's line edit.
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(rows.findChild<QLineEdit *>()->hasFocus());
}

void FieldRowsWidgetTest::linesBoxKeepsLineEnds_data()
{
    QTest::addColumn<QString>("value");
    // The lines the value is shown on: each line end is a line break.
    QTest::addColumn<int>("shown");
    // The selection the edit is made at, from anchor to position.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<LinesEdit>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Each line end takes one place in the box, as a line feed does.
    const QList<std::pair<QByteArray, QString>> lineEnds{
        {"CR LF", u"\r\n"_s}, {"CR", u"\r"_s}, {"U+2028", u"\u2028"_s}, {"U+2029", u"\u2029"_s}};
    for (const auto &[name, end] : lineEnds) {
        // The box shows "c", the line end and "d" at positions 0, 1 and 2, so position 2 is after
        // the line end and 3 is the end.
        const QString value = u"c"_s + end + u"d"_s;
        QTest::newRow(name + ", typed into first")
            << value << 2 << 0 << 0 << LinesEdit::Type << u"Z"_s << u"Z"_s + value;
        QTest::newRow(name + ", typed into after the line end")
            << value << 2 << 2 << 2 << LinesEdit::Type << u"Z"_s << u"c"_s + end + u"Zd"_s;
        QTest::newRow(name + ", typed into last")
            << value << 2 << 3 << 3 << LinesEdit::Type << u"Z"_s << value + u"Z"_s;
        // Pasted CR LF text keeps its CR LF.
        QTest::newRow(name + ", CR LF text pasted last")
            << value << 2 << 3 << 3 << LinesEdit::Paste << u"P\r\nQ"_s << value + u"P\r\nQ"_s;
    }

    // A line end typed, or arriving with text that is not pasted, is a line
    // feed, also where the box split a line whose own line end is another.
    const QString crlf = u"c\r\nd"_s;
    // Return at the end adds "\n", not the value's CR LF.
    QTest::newRow("Return typed last")
        << crlf << 2 << 3 << 3 << LinesEdit::Return << QString() << u"c\r\nd\n"_s;
    // At position 2, the start of "d", Return puts its line feed after the existing CR LF.
    QTest::newRow("Return typed at the start of a line")
        << crlf << 2 << 2 << 2 << LinesEdit::Return << QString() << u"c\r\n\nd"_s;
    QTest::newRow("Shift+Return typed last")
        << crlf << 2 << 3 << 3 << LinesEdit::ShiftReturn << QString() << u"c\r\nd\n"_s;
    // A line feed inside a committed string stays a line feed.
    QTest::newRow("input method committing a line break")
        << crlf << 2 << 3 << 3 << LinesEdit::InputMethod << u"x\ny"_s << u"c\r\ndx\ny"_s;
    // Deleting a line end removes it and no other; undo brings it back.
    QTest::newRow("line end deleted")
        << u"a\r\nb\rc"_s << 3 << 4 << 4 << LinesEdit::Backspace << QString() << u"a\r\nbc"_s;
    QTest::newRow("selection over two line ends deleted")
        << u"a\rb\r\nc\u2029d"_s << 4 << 1 << 4 << LinesEdit::Backspace << QString()
        << u"ac\u2029d"_s;
    QTest::newRow("line end deleted, then undone")
        << crlf << 2 << 2 << 2 << LinesEdit::BackspaceUndo << QString() << crlf;
    // The drop lands after "c", before the CR LF of the first line.
    QTest::newRow("CR LF text dropped at the end of the first line")
        << crlf << 2 << 0 << 0 << LinesEdit::DropOnFirstLine << u"P\r\nQ"_s << u"cP\r\nQ\r\nd"_s;
    QTest::newRow("CR LF text pasted, undone and redone")
        << u"c\rd"_s << 2 << 3 << 3 << LinesEdit::PasteUndoRedo << u"P\r\nQ"_s << u"c\rdP\r\nQ"_s;
    // Text moved through the clipboard takes its line ends along.
    QTest::newRow("lines cut and pasted last")
        << u"a\rb\r\nc"_s << 3 << 0 << 4 << LinesEdit::CutPasteAtEnd << QString() << u"ca\rb\r\n"_s;
    // The text document takes these two for line breaks as well.
    QTest::newRow("U+FDD0 and U+FDD1, typed into last")
        << u"a\uFDD0b\uFDD1c"_s << 3 << 5 << 5 << LinesEdit::Type << u"Z"_s
        << u"a\uFDD0b\uFDD1cZ"_s;
}

void FieldRowsWidgetTest::linesBoxKeepsLineEnds()
{
    QFETCH(QString, value);
    QFETCH(int, shown);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(LinesEdit, edit);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    auto view = viewOf({{u"k"_s, u"Key"_s, u"lines"_s}});
    FieldRowsWidget rows(*view);
    // At 300 wide these short lines never wrap, so the layout line count equals the line ends plus
    // one.
    rows.resize(300, 200);
    rows.show();
    QVERIFY(QTest::qWaitForWindowActive(&rows));
    auto *box = rows.findChild<QPlainTextEdit *>();
    view->setFieldValue(u"k"_s, value);
    // Showing the value must not rewrite its line ends.
    QCOMPARE(view->fieldValue(u"k"_s), value);

    int lines = 0;
    // Counts the layout lines over every block; "c\r\nd" shows on 2.
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    QCOMPARE(lines, shown);

    box->setFocus();
    // Anchor and position are box positions, in which each line end takes one place.
    QTextCursor cursor(box->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    switch (edit) {
    case LinesEdit::Type:
        QTest::keyClicks(box, text);
        break;
    case LinesEdit::Paste:
    case LinesEdit::PasteUndoRedo:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        if (edit == LinesEdit::PasteUndoRedo) {
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            // Undo must bring back the value with its original line end.
            QCOMPARE(view->fieldValue(u"k"_s), value);
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        }
        break;
    case LinesEdit::DropOnFirstLine:
        dropAtEndOfFirstLine(box, text);
        break;
    case LinesEdit::InputMethod: {
        QInputMethodEvent composed;
        composed.setCommitString(text);
        QApplication::sendEvent(box, &composed);
        break;
    }
    case LinesEdit::Return:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case LinesEdit::ShiftReturn:
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case LinesEdit::Backspace:
    case LinesEdit::BackspaceUndo:
        QTest::keyClick(box, Qt::Key_Backspace);
        if (edit == LinesEdit::BackspaceUndo) {
            QVERIFY(view->fieldValue(u"k"_s) != value);
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        }
        break;
    case LinesEdit::CutPasteAtEnd:
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    }
    QCOMPARE(view->fieldValue(u"k"_s), expected);
}

void FieldRowsWidgetTest::linesBoxBorderFollowsPalette()
{
    const QPalette original = QApplication::palette();
    // A palette built from one colour, with the placeholder colour set to a known grey.
    QPalette light(QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::PlaceholderText, QColor(0x70, 0x70, 0x70));
    QApplication::setPalette(light);
    auto view = viewOf({{u"buildings"_s, u"Buildings"_s, u"lines"_s}});
    FieldRowsWidget rows(*view);
    rows.resize(300, 200);
    rows.show();
    QVERIFY(QTest::qWaitForWindowActive(&rows));
    auto *box = rows.findChild<QPlainTextEdit *>();
    // Samples the box's left edge at half its height, where its border is drawn.
    const auto border = [box] { return box->grab().toImage().pixelColor(0, box->height() / 2); };
    // The border is drawn in the palette's placeholder colour.
    QCOMPARE(border(), QColor(0x70, 0x70, 0x70));

    // A dark palette, switched to while the window is open.
    QPalette dark(QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x98, 0xa0));
    QApplication::setPalette(dark);
    // The change reaches the widgets through the event loop.
    const bool followed = QTest::qWaitFor([&] { return border() == QColor(0x90, 0x98, 0xa0); });
    // The palette is put back before QVERIFY2, which leaves the test on failure, so later tests
    // run with the original palette.
    const QColor shown = border();
    QApplication::setPalette(original);
    QVERIFY2(followed, qPrintable(shown.name()));
}

void FieldRowsWidgetTest::browseAsksChooserByKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("value");

    // The mode column holds PathChooser::Mode as an int.
    QTest::newRow("save") << u"save"_s << int(PathChooser::Mode::Save)
                          << std::optional(u"/tmp/new.json"_s) << u"/tmp/new.json"_s;
    QTest::newRow("open") << u"open"_s << int(PathChooser::Mode::OpenFile)
                          << std::optional(u"/tmp/a b.json"_s) << u"/tmp/a b.json"_s;
    QTest::newRow("folder") << u"folder"_s << int(PathChooser::Mode::OpenFolder)
                            << std::optional(u"/srv"_s) << u"/srv"_s;
    // An empty answer stands for a cancelled chooser; the typed value must stay.
    QTest::newRow("cancelled") << u"open"_s << int(PathChooser::Mode::OpenFile)
                               << std::optional<QString>() << u"typed"_s;
}

void FieldRowsWidgetTest::browseAsksChooserByKind()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, value);
    auto view = viewOf({{u"file"_s, u"Backup file"_s, kind}});
    // The scripted chooser gives this answer and records each question as a mode and a label.
    auto chooser = std::make_shared<ScriptedChooser>(answer);
    view->setChooser(chooser);
    FieldRowsWidget rows(*view);
    auto *edit = rows.findChild<QLineEdit *>();
    // Typing first lets the cancelled row show that the value is kept.
    QTest::keyClicks(edit, u"typed"_s);

    QTest::mouseClick(rows.findChild<QPushButton *>(u"browse"_s), Qt::LeftButton);
    // One question is asked, with the mode for the row's kind and the row's label.
    QCOMPARE(chooser->asked.size(), 1);
    QCOMPARE(int(chooser->asked.constFirst().first), mode);
    QCOMPARE(chooser->asked.constFirst().second, u"Backup file"_s);
    QCOMPARE(view->fieldValue(u"file"_s), value);
    QCOMPARE(edit->text(), value);
}

void FieldRowsWidgetTest::returnPressesFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");

    QTest::newRow("Browse…, Return") << u"browse"_s << int(Qt::Key_Return);
    QTest::newRow("Browse…, Enter") << u"browse"_s << int(Qt::Key_Enter);
    QTest::newRow("address menu, Return") << u"addressMenu"_s << int(Qt::Key_Return);
    QTest::newRow("address menu, Enter") << u"addressMenu"_s << int(Qt::Key_Enter);
}

void FieldRowsWidgetTest::returnPressesFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    auto view = viewOf({{u"file"_s, u"Backup file"_s, u"open"_s},
                        {u"origin"_s, u"Server address"_s, u"lan-address"_s}});
    auto chooser = std::make_shared<ScriptedChooser>(u"/tmp/chosen.json"_s);
    view->setChooser(chooser);
    // With an address given, the menu button is enabled.
    view->setAddresses({{u"http://10.0.0.2:8080"_s, u"10.0.0.2"_s, u"eth0"_s}});
    FieldRowsWidget rows(*view);
    rows.show();
    QVERIFY(QTest::qWaitForWindowActive(&rows));
    auto *pressed = rows.findChild<QPushButton *>(button);
    pressed->setFocus();
    QVERIFY(pressed->hasFocus());

    // Browse… asks the chooser and stores its answer before the key click returns.
    if (button == u"browse") {
        QTest::keyClick(pressed, Qt::Key(key));
        QCOMPARE(chooser->asked.size(), 1);
        QCOMPARE(view->fieldValue(u"file"_s), u"/tmp/chosen.json"_s);
        return;
    }
    // The menu opens, modal; a key picks its item.
    QString shown;
    // The menu runs its own event loop, so the key click does not return while it is open; the
    // timer fires inside that loop, reads the first item and picks an item by keys.
    QTimer::singleShot(0, &rows, [&shown] {
        QWidget *popup = QApplication::activePopupWidget();
        if (auto *menu = qobject_cast<QMenu *>(popup)) {
            shown = menu->actions().constFirst()->text();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    QTest::keyClick(pressed, Qt::Key(key));
    QCOMPARE(shown, u"eth0 · http://10.0.0.2:8080"_s);
    // The origin value is written after the menu closes, so the check waits for it.
    QTRY_COMPARE(view->fieldValue(u"origin"_s), u"http://10.0.0.2:8080"_s);
}

void FieldRowsWidgetTest::showsCatalogueTextsAsWritten()
{
    // The label holds markup and an ampersand; the heading, its accessible name and the
    // placeholder must all show it as written.
    auto view = viewOf({{u"k"_s, u"<b>Tom</b> & Jerry"_s}});
    FieldRowsWidget rows(*view);
    auto *heading = rows.findChild<QLabel *>(u"heading"_s);
    QCOMPARE(heading->textFormat(), Qt::PlainText);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(heading);
    QCOMPARE(accessible->text(QAccessible::Name), u"<b>Tom</b> & Jerry"_s);
    QCOMPARE(rows.findChild<QLineEdit *>()->placeholderText(), u"<b>Tom</b> & Jerry"_s);
}

void FieldRowsWidgetTest::rebuildsOnlyOnRebuild()
{
    auto view = viewOf({{u"name"_s, u"Name"_s}});
    FieldRowsWidget rows(*view);
    QLineEdit *edit = rows.findChild<QLineEdit *>();
    // Resetting the view, setting addresses and storing a value keep the same line edit, which
    // shows the new value.
    view->reset();
    view->setAddresses({{u"o"_s, u"b"_s, u"n"_s}});
    view->setFieldValue(u"name"_s, u"x"_s);
    QCOMPARE(rows.findChild<QLineEdit *>(), edit);
    QCOMPARE(edit->text(), u"x"_s);

    // Only rebuild() replaces the controls, and the new box shows the stored value.
    rows.rebuild();
    QVERIFY(rows.findChild<QLineEdit *>() != edit);
    QCOMPARE(rows.findChild<QLineEdit *>()->text(), u"x"_s);
}

// QTEST_MAIN creates the QApplication the widgets need; the moc include supplies the Q_OBJECT code
// for this class.
QTEST_MAIN(FieldRowsWidgetTest)
#include "FieldRowsWidgetTest.moc"
