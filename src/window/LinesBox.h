#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class QTextBlock;

// The multi-line text box of a "lines" row: 52 points high whatever it
// holds, framed by a 1-point line in the muted foreground colour, which
// follows the palette when it changes while the window is open.
//
// Its text keeps every character it was given that the user did not delete,
// line ends included, and shows each line end as a line break. The text
// document turns CR LF, CR, LF, U+2029 and the frame marks U+FDD0 and U+FDD1
// alike into a boundary between two blocks and keeps none of them (U+2028 it
// keeps, as a character), so every block carries the line end before it: in
// its block format, which a split copies and undo brings back, and as its
// user data, which stays with that block alone (claimLineEnds() tells the
// two apart). Kept on the blocks rather than in a list beside the document,
// the line ends move with them through any edit, however the document
// reports it. A line end typed, with Return or Shift+Return, or put in with
// other text by an input method or assistive technology, is a line feed;
// pasted, dropped or shown, it stays what it was.
class LinesBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LinesBox(QWidget *parent = nullptr);

    static constexpr int fixedHeight = 52;

    // The text as the user entered it, line ends as given or typed.
    QString text() const;
    // Shows text, each line end as a line break; clears the undo history.
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    class LineEnd;

    void applyFrameColour();
    // The text from position from to position to of the document.
    QString textBetween(int from, int to) const;
    // Inserts text at cursor, each line end as a block boundary that keeps it.
    void insertWithLineEnds(QTextCursor &cursor, const QString &text);
    QString lineEndBefore(const QTextBlock &block) const;
    void claimLineEnds();

    // The line ends other than a line feed that blocks were given, in the
    // order given; a block names its own by its place here plus one, in its
    // block format, which the document's undo history keeps.
    QStringList m_lineEnds;
};
