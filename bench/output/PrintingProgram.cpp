/*
 * Builds a fake server program whose management script only prints one generated file, so that
 * output of a given size and shape can be timed. output() picks a generator by shape, the
 * constructor writes its bytes to desktop/output.txt, and outputText() reads them back as UTF-8.
 */
#include "PrintingProgram.h"

#include <QFile>
#include <random>

namespace {

QByteArray shortLines(qsizetype size)
{
    QByteArray bytes;
    // The loop stops only after the line that passes size, so it can overshoot by one line; the
    // extra room spares a reallocation.
    bytes.reserve(size + 200);
    for (qint64 number = 0; bytes.size() < size; ++number) {
        bytes += "step ";
        bytes += QByteArray::number(number);
        // One line in sixteen carries non-ASCII text, as names and places do.
        bytes += number % 16 == 0 ? ": wrote the settings of Geb\xc3\xa4ude S\xc3\xbc"
                                    "d for Jos\xc3\xa9 \xe2\x80\x94 checks passed\n"
                                  : ": wrote the settings of building B and checked them, "
                                    "all checks passed\n";
    }
    // Cut to size - 1 bytes plus a line end, so the result is exactly size bytes and ends a line.
    bytes.truncate(size - 1);
    bytes += '\n';
    return bytes;
}

// Letters, digits and punctuation without a blank, lineLength bytes a line
// (the line end included), or one line when lineLength is 0.
QByteArray unbroken(qsizetype size, qsizetype lineLength)
{
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=:,{}\"\"";
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype at = 0; at < size; ++at)
        bytes[at] = alphabet[(at * 7 + at / 61) % (sizeof alphabet - 1)];
    if (lineLength > 0) {
        for (qsizetype at = lineLength - 1; at < size; at += lineLength)
            bytes[at] = '\n';
    }
    return bytes;
}

QByteArray randomBytes(qsizetype size)
{
    // A fixed seed gives the same bytes on every run.
    std::mt19937 generator(20240611);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype at = 0; at < size; ++at)
        bytes[at] = char(generator() & 0xff);
    return bytes;
}

QByteArray output(qsizetype size, PrintingProgram::Shape shape)
{
    switch (shape) {
    case PrintingProgram::Shape::ShortLines:
        return shortLines(size);
    case PrintingProgram::Shape::LongLines:
        return unbroken(size, 64 * 1024);
    case PrintingProgram::Shape::OneLine:
        return unbroken(size, 0);
    case PrintingProgram::Shape::RandomBytes:
        return randomBytes(size);
    }
    return {};
}

} // namespace

PrintingProgram::PrintingProgram(qsizetype outputBytes, Shape shape)
{
    if (!m_program.isValid())
        return;
    m_program.setRecording(false);
    m_program.setManageScript("exec cat \"${0%/*}/output.txt\"\n");
    m_program.write(QStringLiteral("desktop/output.txt"), output(outputBytes, shape));
}

QString PrintingProgram::outputPath() const
{
    return m_program.directory() + QStringLiteral("/desktop/output.txt");
}

QString PrintingProgram::outputText() const
{
    QFile file(outputPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
