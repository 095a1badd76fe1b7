#pragma once

#include "FakeProgram.h"

#include <QString>

// The tests' fake server program, its management script printing one file of
// a given size and shape, and nothing else. It keeps no record of the runs,
// which would add to the times here.
class PrintingProgram
{
public:
    enum class Shape
    {
        // Lines of mostly ASCII text with a few accented words.
        ShortLines,
        // Lines of 64 KiB without a blank, as a dump of encoded data has.
        LongLines,
        // All of it one line without a blank and without a line end.
        OneLine,
        // Bytes from a seeded generator: invalid UTF-8, control characters,
        // line ends at random and characters of right-to-left scripts.
        RandomBytes,
    };

    explicit PrintingProgram(qsizetype outputBytes, Shape shape = Shape::ShortLines);

    bool isValid() const { return m_program.isValid(); }
    QString directory() const { return m_program.directory(); }
    // The file the management script prints.
    QString outputPath() const;
    // The text of that output, as the result box should show it.
    QString outputText() const;

private:
    FakeProgram m_program;
};
