#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace orvane::platform
{

// The one-instance windows loaded now, in the order they were loaded, each by its Unload.
void NoteLoaded(void (*unload)());
void NoteUnloaded(void (*unload)());

// A window that exists once for the whole program: created on first reference, when its Load
// runs; Unload destroys it, and the next reference creates a fresh one with its initial contents.
// A window class takes Instance, Exists and Unload from it, and lets it call its constructor:
//
//     class Form3 final : public QWidget, public SingleInstance<Form3>
//     {
//         ...
//     private:
//         Form3();
//         friend class SingleInstance<Form3>;
//     };
template <class Window> class SingleInstance
{
public:
    static Window& Instance()
    {
        if (window_.isNull()) {
            // A top-level window has no parent to own it: Unload destroys it, or the end of the
            // program does.
            window_ = new Window();
            window_->setAttribute(Qt::WA_DeleteOnClose, false);
            // The window manager knows the window by its name in the program (WM_WINDOW_ROLE).
            window_->setWindowRole(window_->objectName());
            NoteLoaded(&SingleInstance::Unload);
        }
        return *window_;
    }
    static bool Exists() { return !window_.isNull(); }
    // Hides and destroys the window; references made from now on get a new one.
    static void Unload()
    {
        NoteUnloaded(&SingleInstance::Unload);
        if (Window* window = window_.data()) {
            window_.clear();
            window->hide();
            window->deleteLater();
        }
    }

protected:
    SingleInstance() = default;

private:
    static inline QPointer<Window> window_;
};

// Unloads every one-instance window loaded, the last loaded first, and destroys them now rather
// than leave it to the event loop: the next reference to any of them creates it anew. The program
// itself never does; tests and benchmarks start each case from it.
void UnloadAllWindows();

// Ends the program at once, with no further events. Tests replace the ending with a recorder,
// and then the call returns: callers return straight after it.
void EndProgram(int exitStatus);
void SetEndProgramHandler(std::function<void(int)> handler);

} // namespace orvane::platform
