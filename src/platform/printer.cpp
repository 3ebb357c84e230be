#include "platform/printer.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cups/cups.h>
#include <memory>

namespace orvane::platform
{

using namespace Qt::StringLiterals;

namespace
{

constexpr double kFontPoints = 10.0;
constexpr double kMarginMillimetres = 15.0;
constexpr int kTabWidth = 8;

struct DestinationDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

// The print system's number for the last failure; a failure it did not number counts as its own.
int LastPrintError(ipp_status_t fallback)
{
    const ipp_status_t status = cupsLastError();
    return status > IPP_STATUS_OK_EVENTS_COMPLETE ? static_cast<int>(status)
                                                  : static_cast<int>(fallback);
}

QString ExpandTabs(const QString& line)
{
    if (!line.contains(u'\t'))
        return line;
    QString expanded;
    for (const QChar c : line) {
        if (c == u'\t')
            expanded.append(QString(kTabWidth - expanded.size() % kTabWidth, u' '));
        else
            expanded.append(c);
    }
    return expanded;
}

// The lines of the text followed by one line end: CR LF, LF and a CR on its own each end a line.
QStringList PrintedLines(const QString& text)
{
    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    QStringList lines = QString(text + u'\n').split(lineEnd);
    lines.removeLast(); // what follows the final line end
    return lines;
}

// Writes the text as a PDF document in a fixed-pitch font, one printed line per line of text;
// a line too long for the page carries on on the next printed line.
bool WriteDocument(const QString& path, const QString& text, const QString& jobTitle)
{
    QPdfWriter writer(path);
    writer.setTitle(jobTitle);
    writer.setCreator(u"Orvane '97"_s);
    const QPageSize pageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                                 ? QPageSize::Letter
                                 : QPageSize::A4);
    writer.setPageLayout(QPageLayout(
        pageSize, QPageLayout::Portrait,
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter));

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(kFontPoints);
    painter.setFont(font);

    const QFontMetricsF metrics(font, &writer);
    const QRectF page = painter.viewport();
    const double lineHeight = metrics.lineSpacing();
    const int linesPerPage = std::max(1, static_cast<int>(page.height() / lineHeight));
    const int columns =
        std::max(1, static_cast<int>(page.width() / metrics.horizontalAdvance(u'M')));

    int lineOnPage = 0;
    const auto printLine = [&](const QString& line) {
        if (lineOnPage == linesPerPage) {
            writer.newPage();
            lineOnPage = 0;
        }
        painter.drawText(QPointF(0, lineOnPage * lineHeight + metrics.ascent()), line);
        ++lineOnPage;
    };
    for (const QString& line : PrintedLines(text)) {
        const QString expanded = ExpandTabs(line);
        if (expanded.isEmpty())
            printLine(expanded);
        for (qsizetype from = 0; from < expanded.size(); from += columns)
            printLine(expanded.mid(from, columns));
    }
    return painter.end();
}

} // namespace

int PrintText(const QString& text, const QString& jobTitle)
{
    const Destination destination(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (!destination)
        return LastPrintError(IPP_STATUS_ERROR_NOT_FOUND);

    QTemporaryDir folder;
    if (!folder.isValid())
        return static_cast<int>(IPP_STATUS_ERROR_INTERNAL);
    const QString path = folder.filePath(u"solve.pdf"_s);
    if (!WriteDocument(path, text, jobTitle))
        return static_cast<int>(IPP_STATUS_ERROR_DOCUMENT_FORMAT_ERROR);

    // The queue's own settings (those of lpoptions) go with the job, as they do for lp.
    cups_option_t* options = nullptr;
    int optionCount = 0;
    for (int i = 0; i < destination->num_options; ++i) {
        const cups_option_t& option = destination->options[i];
        optionCount = cupsAddOption(option.name, option.value, optionCount, &options);
    }
    optionCount = cupsAddOption("document-format", CUPS_FORMAT_PDF, optionCount, &options);

    const int job = cupsPrintFile(destination->name, QFile::encodeName(path).constData(),
                                  jobTitle.toUtf8().constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    return job > 0 ? 0 : LastPrintError(IPP_STATUS_ERROR_INTERNAL);
}

} // namespace orvane::platform
