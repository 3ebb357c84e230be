#pragma once

#include "database/collections.h"
#include "database/solve_loader.h"
#include "platform/single_instance.h"

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvane::platform
{
class TextBox;
}

namespace orvane::windows
{

// The solve viewer: one solve as read-only text, with commands to print it, find text in it and
// close it.
class Form3 final : public QWidget, public platform::SingleInstance<Form3>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form3)
public:
    ~Form3() override;

    // Loads the solve of `title` from the collection into this viewer (the caller has set the
    // caption and shown the viewer). True when the collection's index holds the title; otherwise
    // the viewer shows no text.
    bool LoadTitle(const QString& title, database::CollectionId collection);

    // Controls, laid out in the constructor.
    platform::TextBox* const Text1;
    QLabel* const Label1;
    QProgressBar* const ProgressBar1;
    QPushButton* const Command2;
    QPushButton* const Command3;
    QPushButton* const Command1;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A find dialog already shown is tied to each new viewer, once the viewer is on the screen.
    void showEvent(QShowEvent* event) override;

private:
    class Viewer;

    // Created on the first Instance() with an empty text and its progress bar shown; Unload
    // (Cancel, the close box) destroys it, and the next Instance() gets a fresh one.
    Form3();
    friend class platform::SingleInstance<Form3>;

    void Command2_Click();
    void Command1_Click();
    void Text1_KeyPress(int code);

    std::unique_ptr<Viewer> viewer_;
};

// The viewer with `title` as its caption, shown in front of the other windows (also when it is
// already open behind one of them), for the title's solve to be loaded into.
Form3& ShowViewerFor(const QString& title);

// Opens a title from a catalogue: the viewer's caption becomes the title, the viewer is shown and
// the title's solve is loaded into it from the collection.
void OpenTitle(const QString& title, database::CollectionId collection);

} // namespace orvane::windows
