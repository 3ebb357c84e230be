#pragma once

// What the window benchmarks share: the program's windows on the offscreen platform, run from a
// database folder, and the wait for a window to show the user its result.

#include "database/collection_loader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace orvane::bench
{

// The sample database the build writes: 722 titles, as the program ships.
std::filesystem::path SampleDatabase();

// Makes `root` the current directory while it lives, as the program is started from the folder
// that holds db/.
class WorkingDirectory final
{
public:
    explicit WorkingDirectory(const std::filesystem::path& root);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    QString previous_;
};

// Destroys every window of the program and lets the deletions happen; then hands the freed memory
// back, so that a peak measured from here on counts only what comes after.
void UnloadWindows();

// Counts the paints of a widget (for a scrolling view, of its viewport).
class PaintWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintWatcher)
public:
    explicit PaintWatcher(QWidget* widget);
    ~PaintWatcher() override;

    int Paints() const { return paints_; }
    // Runs the event loop until the widget has been painted since the last call (or since the
    // watch began), then once more for what the paint and the events before it left pending.
    // False when no paint came within a few seconds.
    bool WaitForPaint();
    // Counts the paints so far as waited for.
    void Forget() { waited_ = paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    int paints_ = 0;
    int waited_ = 0;
};

// Starts the program as its user does, from the current directory: the start-up check and the
// title screen, shown and painted. False when the database is not there.
bool ShowTitleScreen();

// Presses the title screen's Enter button and waits until the main window shows its first
// catalogue. False when it does not.
bool EnterMainWindow();

// The catalogues as a program without a window toolkit would keep them: a std::string for each
// title, the first collection sorted by a plain stable sort with letter case ignored.
struct PlainCatalogues final : database::CatalogueSink {
    void AddTitle(database::CollectionId collection, std::string_view title) override;
    void SetProgress(database::CollectionId collection, float value) override;
    void SortFirst();

    std::array<std::vector<std::string>, 2> titles;
};

// Letter case folded over the Windows-1252 code page, one byte to one byte.
extern const std::array<unsigned char, 256> kFoldedBytes;
inline unsigned char FoldByte(unsigned char byte)
{
    return kFoldedBytes[byte];
}

} // namespace orvane::bench
