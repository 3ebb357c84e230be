#pragma once

#include "platform/single_instance.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace orvane::windows
{

// The version information window: the program's version and date, the maker's web page and e-mail
// address, and the total number of solves in the catalogue.
class Form5 final : public QWidget, public platform::SingleInstance<Form5>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form5)
public:
    ~Form5() override;

    // Controls, laid out in the constructor.
    QGroupBox* const Frame1;
    QLabel* const Label2;
    QLabel* const Label1;
    QLabel* const Label3;
    QLabel* const Label4;
    QLabel* const Label8;
    QLabel* const Label9;
    QLabel* const Label10;
    QLabel* const Label11;
    QLabel* const Label6;
    QLabel* const Label7;
    QPushButton* const Command1;

protected:
    // The close box destroys the window, so that the next showing counts the catalogue again.
    void closeEvent(QCloseEvent* event) override;

private:
    // Creating it, on the first Instance(), counts the catalogue.
    Form5();
    friend class platform::SingleInstance<Form5>;
};

} // namespace orvane::windows
