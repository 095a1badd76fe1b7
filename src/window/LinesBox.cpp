#include "window/LinesBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The block format property in which a block names its line end.
constexpr int lineEndProperty = QTextFormat::UserProperty + 1;

// What the text document makes a block boundary of when text is inserted.
const QRegularExpression &lineEndPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\r\n|[\r\n\u2029\uFDD0\uFDD1]"));
    return pattern;
}

} // namespace

// The line end before a block: 0 for a line feed, otherwise its place in
// m_lineEnds plus one. Kept as the block's user data, which the document
// never gives to another block.
class LinesBox::LineEnd : public QTextBlockUserData
{
public:
    explicit LineEnd(int name) : name(name) {}

    const int name;
};

LinesBox::LinesBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("lines"));
    setFixedHeight(fixedHeight);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    applyFrameColour();
    // Connected before anyone can read the text on textChanged, which the
    // document signals after this.
    connect(document(), &QTextDocument::contentsChange, this, &LinesBox::claimLineEnds);
}

QString LinesBox::text() const
{
    return textBetween(0, document()->characterCount() - 1);
}

void LinesBox::setText(const QString &text)
{
    setPlainText(QString());
    m_lineEnds.clear();
    // Built without an undo history, as setPlainText leaves it.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    insertWithLineEnds(cursor, text);
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

void LinesBox::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyFrameColour();
}

void LinesBox::keyPressEvent(QKeyEvent *event)
{
    // Shift+Return would insert U+2028, which a value keeps as that
    // character; a line end typed is a line feed, as for Return.
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        QKeyEvent paragraph(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QPlainTextEdit::keyPressEvent(&paragraph);
        event->setAccepted(paragraph.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData *LinesBox::createMimeDataFromSelection() const
{
    // Copied, cut or dragged text takes its own line ends along, so that
    // putting it back gives what was there.
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void LinesBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertWithLineEnds(cursor, source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void LinesBox::applyFrameColour()
{
    // A plain frame is drawn in the window text colour; the muted one is the
    // placeholder colour. Only that role is set here, so every other role
    // still comes from the window, and this one is set again when it changes.
    QPalette framed = palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        framed.setColor(group, QPalette::WindowText,
                        framed.color(group, QPalette::PlaceholderText));
    if (framed != palette())
        setPalette(framed);
}

QString LinesBox::textBetween(int from, int to) const
{
    // The document's own characters, no-break spaces included (toPlainText
    // would make spaces of them), with U+2029 for each block boundary.
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    const QString raw = range.selectedText();
    QString text;
    text.reserve(raw.size());
    QTextBlock block = document()->findBlock(from);
    qsizetype start = 0;
    for (qsizetype end; (end = raw.indexOf(QChar::ParagraphSeparator, start)) >= 0;
         start = end + 1) {
        block = block.next();
        text += QStringView(raw).sliced(start, end - start);
        text += lineEndBefore(block);
    }
    text += QStringView(raw).sliced(start);
    return text;
}

void LinesBox::insertWithLineEnds(QTextCursor &cursor, const QString &text)
{
    qsizetype start = 0;
    QRegularExpressionMatchIterator ends = lineEndPattern().globalMatch(text);
    while (ends.hasNext()) {
        const QRegularExpressionMatch end = ends.next();
        cursor.insertText(text.sliced(start, end.capturedStart() - start));
        int name = 0;
        QTextBlockFormat format = cursor.blockFormat();
        if (end.capturedView() == u"\n") {
            format.clearProperty(lineEndProperty);
        } else {
            m_lineEnds.append(end.captured());
            name = int(m_lineEnds.size());
            format.setProperty(lineEndProperty, name);
        }
        cursor.insertBlock(format);
        cursor.block().setUserData(new LineEnd(name));
        start = end.capturedEnd();
    }
    cursor.insertText(text.sliced(start));
}

QString LinesBox::lineEndBefore(const QTextBlock &block) const
{
    const auto *lineEnd = static_cast<const LineEnd *>(block.userData());
    const int name = lineEnd ? lineEnd->name : 0;
    return name > 0 && name <= m_lineEnds.size() ? m_lineEnds.at(name - 1) : QStringLiteral("\n");
}

// Gives each block that has no LineEnd yet the one its block format names.
// Such a block is new to the document in one of two ways. Split off another
// block by a line end typed or inserted as text, it has a copy of that
// block's format, whose name the other block still holds: its line end is a
// line feed. Brought back by undo or redo, it has the format it had, whose
// name no block holds any more: its line end is the one it had.
void LinesBox::claimLineEnds()
{
    QSet<int> held;
    QList<QTextBlock> unnamed;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (const auto *lineEnd = static_cast<const LineEnd *>(block.userData()))
            held.insert(lineEnd->name);
        else
            unnamed.append(block);
    }
    for (QTextBlock &block : unnamed) {
        int name = block.blockFormat().intProperty(lineEndProperty);
        if (held.contains(name))
            name = 0;
        held.insert(name);
        block.setUserData(new LineEnd(name));
    }
}
