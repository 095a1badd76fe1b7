/*
 * Gives assistive technology a text interface over a ResultBox that counts in the output's own
 * positions rather than the document's. Text, value and length come straight from result().
 * Selection, cursor, character rectangles and hit tests go through outputPosition() and
 * documentPosition() to translate between the two. The box has a single selection, always at index
 * 0.
 */
#include "window/ResultBoxAccessible.h"

#include "window/ResultBox.h"

#include <QFontMetrics>
#include <QTextCursor>
#include <algorithm>

ResultBoxAccessible::ResultBoxAccessible(ResultBox *box)
    : QAccessibleWidget(box, QAccessible::EditableText)
{}

QAccessibleInterface *ResultBoxAccessible::create(const QString &className, QObject *object)
{
    // Only an exact class-name match gets this interface, so a subclass with its own meta-object
    // falls back to the default one; the cast then turns away any other object that shares the
    // name.
    if (className != QLatin1StringView(ResultBox::staticMetaObject.className()))
        return nullptr;
    auto *box = qobject_cast<ResultBox *>(object);
    return box ? new ResultBoxAccessible(box) : nullptr;
}

ResultBox *ResultBoxAccessible::box() const
{
    // create() builds this interface only around a ResultBox, so the static cast holds.
    return static_cast<ResultBox *>(widget());
}

QString ResultBoxAccessible::text(QAccessible::Text type) const
{
    // The output as given, not the document's text, which may differ in pieces, joined lines and
    // line-end forms.
    if (type == QAccessible::Value)
        return box()->result();
    return QAccessibleWidget::text(type);
}

QAccessible::State ResultBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Set on top of the widget's state, since the role given in the constructor is EditableText.
    state.readOnly = true;
    state.selectableText = true;
    state.multiLine = true;
    return state;
}

void *ResultBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Without this, the text methods below would never be reached.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ResultBoxAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = box()->textCursor();
    // Any index but 0, or no selection, reports the empty range 0 to 0.
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = int(box()->outputPosition(cursor.selectionStart()));
    *endOffset = int(box()->outputPosition(cursor.selectionEnd()));
}

int ResultBoxAccessible::selectionCount() const
{
    return box()->textCursor().hasSelection() ? 1 : 0;
}

void ResultBoxAccessible::addSelection(int startOffset, int endOffset)
{
    // The box has one selection; another replaces it.
    setSelection(0, startOffset, endOffset);
}

void ResultBoxAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = box()->textCursor();
    cursor.clearSelection();
    box()->setTextCursor(cursor);
}

void ResultBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(box()->documentPosition(startOffset));
    // The anchor is set first and the end with KeepAnchor, so a start after the end selects
    // backwards.
    cursor.setPosition(box()->documentPosition(endOffset), QTextCursor::KeepAnchor);
    box()->setTextCursor(cursor);
}

int ResultBoxAccessible::cursorPosition() const
{
    return int(box()->outputPosition(box()->textCursor().position()));
}

void ResultBoxAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(box()->documentPosition(position));
    box()->setTextCursor(cursor);
}

QString ResultBoxAccessible::text(int startOffset, int endOffset) const
{
    const QString &output = box()->result();
    // Example: offsets 5 and 2 on a 10-character output give from 5 and to 5 (the end is clamped
    // up to the start), an empty string.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, output.size());
    // An end of -1 stands for the end of the text, as in AT-SPI.
    const qsizetype to =
        endOffset < 0 ? output.size() : std::clamp<qsizetype>(endOffset, from, output.size());
    // The whole output, which the line and word look-ups ask for each time,
    // is shared rather than copied.
    if (from == 0 && to == output.size())
        return output;
    return output.sliced(from, to - from);
}

int ResultBoxAccessible::characterCount() const
{
    return int(box()->result().size());
}

QRect ResultBoxAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return {};
    QTextCursor cursor = box()->textCursor();
    cursor.setPosition(box()->documentPosition(offset));
    // The cursor's rectangle, as wide as the character after it.
    QRect rect = box()->cursorRect(cursor);
    // At least one pixel wide, so a zero-width character still has a box.
    rect.setWidth(qMax(1, box()->fontMetrics().horizontalAdvance(text(offset, offset + 1))));
    // cursorRect is in viewport coordinates; the interface answers in screen coordinates.
    return rect.translated(box()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int ResultBoxAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint inside = box()->viewport()->mapFromGlobal(point);
    // A point outside the visible text gives -1, no character.
    if (!box()->viewport()->rect().contains(inside))
        return -1;
    return int(box()->outputPosition(box()->cursorForPosition(inside).position()));
}

void ResultBoxAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    // Only the start matters: its line goes to the top, as far as the box scrolls.
    box()->scrollToOutput(startIndex);
}

QString ResultBoxAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One font and colour throughout: no attributes to tell apart.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
