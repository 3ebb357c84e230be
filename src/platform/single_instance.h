#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace orvane::platform
{

// A window that exists once for the whole program: created on first reference, when its Load
// runs; Unload destroys it, and the next reference creates a fresh one with its initial contents.
//
//     class Form3 final : public QWidget { ... static Form3& Instance(); };
//     Form3& Form3::Instance() { return SingleInstance<Form3>::Get(); }
template <class Window> class SingleInstance final
{
public:
    static Window& Get()
    {
        if (window_.isNull()) {
            // A top-level window has no parent to own it: Unload destroys it, or the end of the
            // program does.
            window_ = new Window();
            window_->setAttribute(Qt::WA_DeleteOnClose, false);
            // The window manager knows the window by its name in the program (WM_WINDOW_ROLE).
            window_->setWindowRole(window_->objectName());
        }
        return *window_;
    }
    static bool Exists() { return !window_.isNull(); }
    // Hides and destroys the window; references made from now on get a new one.
    static void Unload()
    {
        if (Window* window = window_.data()) {
            window_.clear();
            window->hide();
            window->deleteLater();
        }
    }

private:
    static inline QPointer<Window> window_;
};

// Ends the program at once, with no further events. Tests replace the ending with a recorder,
// and then the call returns: callers return straight after it.
void EndProgram(int exitStatus);
void SetEndProgramHandler(std::function<void(int)> handler);

} // namespace orvane::platform
