#pragma once

#include "platform/application_title.h"

#include <QList>
#include <QString>

namespace orvane::platform
{

// Buttons codes and answers of a message box.
inline constexpr int kButtonsOk = 0;
inline constexpr int kButtonsYesNo = 4;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Shows a modal message box and returns the button chosen (kAnswerOk, kAnswerYes, kAnswerNo).
// An empty caption means the application title.
int MsgBox(const QString& text, int buttons = kButtonsOk, const QString& caption = {});

// For tests: while recording, no box is shown; each call is recorded (its text exactly as given,
// its caption after the default is applied) and answered with the next queued answer (kAnswerOk
// for an OK box and kAnswerNo for a Yes/No box when none is queued). Stop ends the recording and
// drops the answers still queued; the boxes shown stay listed until ClearShown.
struct ShownMessageBox {
    QString text;
    int buttons = kButtonsOk;
    QString caption;
};
namespace message_box_recorder
{
void Start();
void Stop();
void QueueAnswer(int answer);
QList<ShownMessageBox> Shown();
void ClearShown();
} // namespace message_box_recorder

} // namespace orvane::platform
