#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace orvane::windows
{

// Builders for the controls of the windows. Each one creates the control inside `parent`, gives it
// its control name as object name and a name for screen readers, and places it in twips.

// The caption as a screen reader speaks it: without the & that marks the access key.
QString WithoutAccessKey(const QString& caption);

// Gives a control its object name and accessible name.
void NameControl(QWidget* control, const char* objectName, const QString& accessibleName);

// A command button. Enter presses it while it has the focus, as Space does.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                  int width, int height);
// A frame: a titled box around other controls; `caption` may be empty.
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption,
                     const QString& accessibleName, int left, int top, int width, int height);
// A status area: a status bar to a screen reader, which reads the progress of a bar laid in it only
// when asked, not at each step (nor before a window's title or an action's outcome).
QWidget* MakeStatusArea(QWidget* parent, int left, int top, int width, int height);
// A progress bar from 0 to 100, without a percentage written on it.
QProgressBar* MakeProgressBar(QWidget* parent, const char* name, const QString& accessibleName,
                              int left, int top, int width, int height);

// Moves a progress bar from inside a handler that keeps the event loop waiting until it is done
// (loading the catalogues, loading a solve). The bar takes a new value only as it is painted, at
// once, and only once a frame has passed since the load began or since the bar was last painted: a
// load of many short steps spends no time painting a bar faster than the screen could show it, and
// tells a screen reader of no value the screen did not show. Each value the bar takes is a message
// that a screen reader must answer, and it cannot answer before the handler returns; a hundred
// of them for a load of a moment keep it busy long after the load is over. `Finish` gives the bar
// the load's last value, which the event loop paints with the rest of the window.
class ProgressPainter final
{
public:
    explicit ProgressPainter(QProgressBar* bar) : bar_(bar) { Start(); }

    // A load begins: the first frame counts from now.
    void Start();
    // `value` is held to the bar's range of 0 to 100.
    void SetValue(double value);
    // The load is over: the bar takes the last value set.
    void Finish();

private:
    QProgressBar* bar_;
    QElapsedTimer sincePaint_;
    // The last value set, which the bar has not taken while `unpainted_`, and the calls since the
    // clock was last read for it.
    int value_ = 0;
    bool unpainted_ = false;
    unsigned callsUnread_ = 0;
};

// The texts a status line shows in turn: the window's captions are fitted to them too.
struct StatusTexts {
    QLabel* line;
    QStringList texts;
};

// Gives the captions of `window` one font size, so that each is shown whole: the size they are
// laid out for when every caption fits its control there, else the largest size below it, in
// quarter points, at which they all do (down to three quarters of it; below that a caption gets
// hard to read). The captions are the texts of its labels, buttons, check boxes, frames and tabs
// drawn in the window's own type, and `statusTexts`; text in a type of its own (the title screen's
// titles) keeps its size. The rest of the window takes the same size.
void FitCaptions(QWidget* window, const QList<StatusTexts>& statusTexts = {});

} // namespace orvane::windows
