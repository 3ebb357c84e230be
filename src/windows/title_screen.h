#pragma once

#include "platform/single_instance.h"

#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace orvane::windows
{

// The title screen: the program's first window, which loads the title catalogues when the user
// enters and then gives way to the main window.
class Form4 final : public QWidget, public platform::SingleInstance<Form4>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form4)
public:
    ~Form4() override;

    // Controls, laid out in the constructor.
    QFrame* const Shape2;
    QLabel* const Label1;
    QLabel* const Label2;
    QLabel* const Label3;
    QLabel* const Label8;
    QGroupBox* const Frame1;
    QGroupBox* const Frame2;
    QLabel* const Label11;
    QProgressBar* const ProgressBar3;
    QLabel* const Label12;
    QProgressBar* const ProgressBar4;
    QPushButton* const Command2;

protected:
    // A close request from the window manager unloads the title screen; with no other window
    // loaded, that ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    Form4();
    friend class platform::SingleInstance<Form4>;

    void Command2_Click();
};

} // namespace orvane::windows
