#pragma once

#include "platform/single_instance.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane::platform
{
class ListBox;
}

namespace orvane::windows
{

class HistoryCombo;

// The title search window: lists every title of both catalogues that contains a text and opens a
// listed title in the solve viewer.
class Form2 final : public QWidget, public platform::SingleInstance<Form2>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form2)
public:
    ~Form2() override;

    // Controls, laid out in the constructor.
    HistoryCombo* const Combo1;
    platform::ListBox* const List1;
    QLabel* const Label1;
    QPushButton* const command1;

protected:
    // The window asks for no close box, but window managers may draw one anyway, and Alt+F4 asks
    // to close it too: a close request acts as Cancel and hides it.
    void closeEvent(QCloseEvent* event) override;

private:
    // Created hidden and disabled on the first Instance(). The program only hides the window;
    // tests unload it to start afresh.
    Form2();
    friend class platform::SingleInstance<Form2>;

    void Combo1_KeyPress(int code);
    void List1_DblClick();
};

} // namespace orvane::windows
