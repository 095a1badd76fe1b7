#include "window/ResultBox.h"

#include "window/ResultBoxAccessible.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace {

// The characters that end a line, as the document reads them: CR, LF (and
// CR LF as one) and the paragraph separator.
bool endsLine(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar::ParagraphSeparator;
}

// Where a piece of an overlong line that starts at from ends, at most at
// limit: after the last blank near the end, where the line would wrap
// anyway, or else at limit, though never between the halves of a pair.
qsizetype pieceEnd(const QString &text, qsizetype from, qsizetype limit)
{
    for (qsizetype at = limit; at > limit - ResultBox::piece / 8; --at) {
        if (text.at(at - 1) == u' ' || text.at(at - 1) == u'\t')
            return at;
    }
    if (text.at(limit - 1).isHighSurrogate() && text.at(limit).isLowSurrogate() && limit - 1 > from)
        return limit - 1;
    return limit;
}

} // namespace

ResultBox::ResultBox(QWidget *parent) : QPlainTextEdit(parent)
{
    // Before anything here tells assistive technology of a change: the
    // first such event makes the box's interface, which is kept.
    [[maybe_unused]] static const bool accessible = [] {
        QAccessible::installFactory(&ResultBoxAccessible::create);
        return true;
    }();
    setObjectName(QStringLiteral("resultBox"));
    setAccessibleName(tr("Result"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundRole(QPalette::Base);
    // Nobody edits the result; an undo history of it would only hold memory.
    setUndoRedoEnabled(false);
    document()->setDocumentMargin(8);
    setMinimumHeight(leastHeight);
    setMaximumHeight(mostHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setTabChangesFocus(true);

    m_filler.setInterval(0);
    connect(&m_filler, &QTimer::timeout, this, &ResultBox::appendSlice);
    // A reader who scrolls decides what is in view from then on.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] {
        m_pending = -1;
        m_shown = -1;
    });
}

void ResultBox::setResult(const QString &text)
{
    // Finding and loading the fixed font took a third of the start-up time,
    // for a box that is empty then: it is looked up for the first output.
    if (!text.isEmpty() && !m_fixedFont) {
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_fixedFont = true;
    }
    m_filler.stop();
    m_pending = -1;
    m_shown = -1;
    m_result = text;
    m_joinLines = m_result.size() > joinAbove;
    m_blockStarts = {0};
    m_filled = 0;
    setPlainText(nextSlice());
    if (m_filled < m_result.size())
        m_filler.start();
}

void ResultBox::showOutputAt(qsizetype position)
{
    m_pending = qBound<qsizetype>(0, position, m_result.size());
    m_shown = -1;
    showPendingPosition();
}

// Once the document holds the position asked for (all of the output, for
// its end), the cursor goes there and its line into view.
void ResultBox::showPendingPosition()
{
    if (m_pending < 0 || (m_pending >= m_filled && m_filled < m_result.size()))
        return;
    const qsizetype position = m_pending;
    m_pending = -1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(documentPosition(position));
    setTextCursor(cursor);
    scrollToOutput(position);
    m_shown = position;
    m_shownValue = verticalScrollBar()->value();
}

void ResultBox::scrollToOutput(qsizetype position)
{
    // The vertical scroll bar of a plain text edit counts the document's
    // lines as laid out, so the value of a line puts it at the top.
    const int at = documentPosition(position);
    const QTextBlock block = document()->findBlock(at);
    // Lays the block out, if it was not yet, so its lines are known.
    document()->documentLayout()->blockBoundingRect(block);
    int line = block.firstLineNumber();
    if (const QTextLayout *layout = block.layout()) {
        const QTextLine shown = layout->lineForTextPosition(at - block.position());
        if (shown.isValid())
            line += shown.lineNumber();
    }
    verticalScrollBar()->setValue(line);
}

void ResultBox::appendSlice()
{
    // A cursor of its own: the reader's cursor and scroll position stay put.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(nextSlice());
    if (m_filled == m_result.size())
        m_filler.stop();
    showPendingPosition();
}

// The next slice of the output as the document takes it: whole lines, or
// pieces of one, each followed by a line feed unless it is the output's
// last. So every slice starts a block of its own, and m_blockStarts gains
// the start of each block that a line feed opens. In a long output, lines
// that end in a line feed share a block, up to a piece's length, each
// followed by a line separator (one character for one, as the copy needs).
QString ResultBox::nextSlice()
{
    const QString &text = m_result;
    const qsizetype size = text.size();
    QString shown;
    shown.reserve(qMin(size - m_filled, slice) + slice / 16);
    qsizetype at = m_filled;
    qsizetype blockStart = shown.size();
    while (at < size && shown.size() < slice) {
        const qsizetype limit = qMin(size, at + piece);
        qsizetype end = at;
        while (end < limit && !endsLine(text.at(end)))
            ++end;
        if (end == size) {
            shown.append(QStringView(text).sliced(at, end - at));
            at = end;
            break;
        }
        if (endsLine(text.at(end))) {
            shown.append(QStringView(text).sliced(at, end - at));
            const bool feed = text.at(end) == u'\n';
            const bool pair = text.at(end) == u'\r' && end + 1 < size && text.at(end + 1) == u'\n';
            at = end + (pair ? 2 : 1);
            if (m_joinLines && feed && at < size && shown.size() + 1 - blockStart < piece &&
                shown.size() + 1 < slice) {
                shown.append(QChar::LineSeparator);
                continue;
            }
        } else {
            end = pieceEnd(text, at, end);
            shown.append(QStringView(text).sliced(at, end - at));
            at = end;
        }
        shown.append(u'\n');
        blockStart = shown.size();
        m_blockStarts.append(at);
    }
    m_filled = at;
    // The document would take these for frame marks and break the line there.
    for (QChar &character : shown) {
        if (character.unicode() == 0xfdd0 || character.unicode() == 0xfdd1)
            character = QChar::ReplacementCharacter;
    }
    return shown;
}

qsizetype ResultBox::outputPosition(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    return m_blockStarts.value(block.blockNumber()) + (position - block.position());
}

int ResultBox::documentPosition(qsizetype position) const
{
    // The last block that starts at or before the position.
    const auto after = std::upper_bound(m_blockStarts.cbegin(), m_blockStarts.cend(), position);
    const qsizetype number = qMax<qsizetype>(0, after - m_blockStarts.cbegin() - 1);
    const QTextBlock block = document()->findBlockByNumber(int(number));
    if (!block.isValid())
        return document()->characterCount() - 1;
    // Within a block, the document holds the output character for
    // character; the second half of a CR LF, or output not in the document
    // yet, stands at the block's end.
    const qsizetype offset = position - m_blockStarts.at(number);
    return block.position() + int(qMin<qsizetype>(offset, block.length() - 1));
}

QString ResultBox::selectedOutput() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype from = outputPosition(cursor.selectionStart());
    const qsizetype to = outputPosition(cursor.selectionEnd());
    return m_result.sliced(from, to - from);
}

QMimeData *ResultBox::createMimeDataFromSelection() const
{
    // Ctrl+C, the context menu, a drag and the selection clipboard all come
    // here: each gets the output's own characters, line ends included.
    auto *data = new QMimeData;
    data->setText(selectedOutput());
    return data;
}

// Of the ways out of the box, only these two fill the clipboard on purpose;
// a selection alone fills only the selection clipboard.
void ResultBox::keyPressEvent(QKeyEvent *event)
{
    const bool copying = event->matches(QKeySequence::Copy) && textCursor().hasSelection();
    QPlainTextEdit::keyPressEvent(event);
    if (copying)
        Q_EMIT copied(selectedOutput());
}

void ResultBox::contextMenuEvent(QContextMenuEvent *event)
{
    // As QPlainTextEdit shows it, and no other menu; the standard menu names
    // its actions after their freedesktop icons.
    QMenu *menu = createStandardContextMenu(event->pos());
    if (QAction *copy = menu->findChild<QAction *>(QStringLiteral("edit-copy"))) {
        connect(copy, &QAction::triggered, this, [this] { Q_EMIT copied(selectedOutput()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ResultBox::resizeEvent(QResizeEvent *event)
{
    // A change of size, or of width and so of wrapping, would leave the top
    // line where it was and could push the line on show out of view.
    const bool keep = m_shown >= 0 && verticalScrollBar()->value() == m_shownValue;
    QPlainTextEdit::resizeEvent(event);
    if (keep) {
        scrollToOutput(m_shown);
        m_shownValue = verticalScrollBar()->value();
    }
}

void ResultBox::setIdealHeight(int height)
{
    height = qBound(leastHeight, height, mostHeight);
    if (height == m_idealHeight)
        return;
    m_idealHeight = height;
    updateGeometry();
}

QSize ResultBox::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), m_idealHeight};
}
