/*
 * Turns paper names, the system's settings and media dimensions into QPageSize values.
 * SystemPaperSize tries PAPERSIZE, then /etc/papersize, both through PaperSizeNamed, then falls
 * back to the locale.
 */
#include "platform/paper_size.h"

#include <QFile>
#include <QLocale>
#include <QSizeF>
#include <array>
#include <utility>

namespace orvane::platform
{

QPageSize PaperSizeNamed(const QString& name)
{
    static constexpr std::array<std::pair<const char*, QPageSize::PageSizeId>, 10> kNames = {{
        {"a3", QPageSize::A3},
        {"a4", QPageSize::A4},
        {"a5", QPageSize::A5},
        {"b4", QPageSize::B4},
        {"b5", QPageSize::B5},
        {"letter", QPageSize::Letter},
        {"legal", QPageSize::Legal},
        {"executive", QPageSize::Executive},
        {"tabloid", QPageSize::Tabloid},
        {"ledger", QPageSize::Ledger},
    }};
    // Trimmed and lowered, so " Letter " matches "letter".
    const QString wanted = name.trimmed().toLower();
    for (const auto& [known, id] : kNames) {
        if (wanted == QLatin1StringView(known))
            return QPageSize(id);
    }
    // An invalid size, which callers test with isValid.
    return {};
}

QPageSize SystemPaperSize()
{
    if (const QPageSize fromVariable = PaperSizeNamed(qEnvironmentVariable("PAPERSIZE"));
        fromVariable.isValid())
        return fromVariable;
    if (QFile file(QStringLiteral("/etc/papersize")); file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // Only the first word of the line counts, so "a4 # office" still gives A4.
            if (const QPageSize fromFile = PaperSizeNamed(line.section(u' ', 0, 0));
                fromFile.isValid())
                return fromFile;
            // Only the first line that is neither blank nor a comment is read; an unknown name
            // there falls through to the locale.
            break;
        }
    }
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                         ? QPageSize::Letter
                         : QPageSize::A4);
}

QPageSize PaperSizeOfMedia(int widthHundredthsMm, int lengthHundredthsMm)
{
    if (widthHundredthsMm <= 0 || lengthHundredthsMm <= 0)
        return {};
    // For example, 21000 by 29700 becomes 210 by 297 mm, which FuzzyMatch recognizes as A4.
    return QPageSize(QSizeF(widthHundredthsMm / 100.0, lengthHundredthsMm / 100.0),
                     QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

} // namespace orvane::platform
