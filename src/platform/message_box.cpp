#include "platform/message_box.h"

#include "platform/title_bar.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QSpacerItem>
#include <QStyle>

namespace orvane::platform
{

using namespace Qt::StringLiterals;

namespace
{

struct Recorder {
    bool recording = false;
    QQueue<int> answers;
    QList<ShownMessageBox> shown;
};

Recorder& TheRecorder()
{
    static Recorder recorder;
    return recorder;
}

// Message texts join their lines with CR LF, and some with a CR of their own before it; the box
// breaks the line at a CR LF pair and at a CR or LF standing alone.
QString DisplayText(const QString& text)
{
    QString display = text;
    display.replace(u"\r\n"_s, u"\n"_s);
    display.replace(u'\r', u'\n');
    return display;
}

// The box is made at least as wide as its caption needs in the title bar (CaptionRoomWidth): a
// box sized to a short text alone would show its caption cut short.
void MakeRoomForCaption(QMessageBox& box, const QString& caption)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    grid->addItem(new QSpacerItem(CaptionRoomWidth(box, caption), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Once the box has closed, the window that was active when it opened is active again, with the
// focus where it was; the window manager would otherwise activate a window of its own choice.
class ActivationKeeper final
{
public:
    ActivationKeeper() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget())
    {
    }
    ~ActivationKeeper()
    {
        if (window_.isNull() || !window_->isVisible())
            return;
        window_->activateWindow();
        if (!focus_.isNull() && focus_->window() == window_ && focus_->isVisible())
            focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    ActivationKeeper(const ActivationKeeper&) = delete;
    ActivationKeeper& operator=(const ActivationKeeper&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

int Show(const QString& text, int buttons, const QString& caption)
{
    const ActivationKeeper keeper;
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowRole(u"MsgBox"_s);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(text));
    MakeRoomForCaption(box, caption);
    if (buttons == kButtonsYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.exec();
        return box.clickedButton() == box.button(QMessageBox::Yes) ? kAnswerYes : kAnswerNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kAnswerOk;
}

} // namespace

int MsgBox(const QString& text, int buttons, const QString& caption)
{
    const QString shownCaption = caption.isEmpty() ? ApplicationTitle() : caption;
    Recorder& recorder = TheRecorder();
    if (!recorder.recording)
        return Show(text, buttons, shownCaption);

    recorder.shown.append({text, buttons, shownCaption});
    if (!recorder.answers.isEmpty())
        return recorder.answers.dequeue();
    return buttons == kButtonsYesNo ? kAnswerNo : kAnswerOk;
}

namespace message_box_recorder
{

void Start()
{
    TheRecorder().recording = true;
}

void Stop()
{
    Recorder& recorder = TheRecorder();
    recorder.recording = false;
    recorder.answers.clear();
}

void QueueAnswer(int answer)
{
    TheRecorder().answers.enqueue(answer);
}

QList<ShownMessageBox> Shown()
{
    return TheRecorder().shown;
}

void ClearShown()
{
    TheRecorder().shown.clear();
}

} // namespace message_box_recorder

} // namespace orvane::platform
