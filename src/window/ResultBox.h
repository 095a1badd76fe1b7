#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QTimer>

class QContextMenuEvent;
class QKeyEvent;

// Shows a run's output: read-only but selectable, scrolling inside itself,
// between 85 and 210 points high and 140 when there is room, in the fixed
// font so that columns the server aligns stay aligned.
//
// The output goes into the document slice by slice between events, so that
// megabytes never freeze the window. A line far longer than the box is wide
// is shown in pieces of its own, each a block of the document: laying out
// one block grows with its length, and a growing block of megabytes would
// be laid out again for every slice. What the document shows is therefore
// not always the output character for character (pieces, and line ends in
// the document's own form), so a copy is taken from the output itself: every
// block knows where in it it starts.
//
// Each block costs the document some 150 bytes besides its text, which for
// the longest output kept, 16 MiB in short lines, would be about 40 MiB; so
// in a long output, short lines share blocks (see nextSlice).
//
// For the same reason, assistive technology reads the box through an
// interface of its own (ResultBoxAccessible), in the output's positions.
class ResultBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ResultBox(QWidget *parent = nullptr);

    void setResult(const QString &text);
    // The output on show, as it was given.
    const QString &result() const { return m_result; }
    // Whether part of the result is still to go into the document.
    bool isFilling() const { return m_filler.isActive(); }

    // Puts the cursor at this position of the output and its line at the top
    // of the box, or as near the top as the end of the output allows; at the
    // output's length, that is its end. A position the document does not
    // hold yet is shown once it does, unless the reader scrolls meanwhile.
    // It stays in view as the box changes size, until the reader scrolls.
    void showOutputAt(qsizetype position);
    // Scrolls the line that holds this position of the output to the top,
    // as far as the box scrolls, leaving the cursor where it is.
    void scrollToOutput(qsizetype position);

    // Where in the output a position of the document stands, and back.
    qsizetype outputPosition(int position) const;
    int documentPosition(qsizetype position) const;

    // The height the box would take, between its least and most: the
    // window gives it more when it has room to spare.
    void setIdealHeight(int height);
    QSize sizeHint() const override;

    static constexpr int leastHeight = 85;
    static constexpr int naturalHeight = 140;
    static constexpr int mostHeight = 210;

    // The most characters of output that go into the document in one turn
    // of the event loop: a few milliseconds of work.
    static constexpr qsizetype slice = 64 * 1024;
    // The longest piece of a line shown as one block: a few dozen lines of
    // the box, quick to lay out.
    static constexpr qsizetype piece = 4 * 1024;
    // The length past which an output's short lines share blocks.
    static constexpr qsizetype joinAbove = 1024 * 1024;

Q_SIGNALS:
    // The reader copied the selection to the clipboard, with Ctrl+C or the
    // context menu; text is the output copied.
    void copied(const QString &text);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString selectedOutput() const;
    void appendSlice();
    QString nextSlice();
    void showPendingPosition();

    QString m_result;
    // Where in the output each block of the document starts.
    QList<qsizetype> m_blockStarts;
    // How much of the output is in the document.
    qsizetype m_filled = 0;
    QTimer m_filler;
    bool m_joinLines = false;
    bool m_fixedFont = false;
    // The output position showOutputAt was asked for, until the document
    // holds it; then the one kept in view, with the scroll value that shows
    // it, until the reader scrolls elsewhere. -1 for none.
    qsizetype m_pending = -1;
    qsizetype m_shown = -1;
    int m_shownValue = 0;
    int m_idealHeight = naturalHeight;
};
