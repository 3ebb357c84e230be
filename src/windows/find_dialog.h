#pragma once

#include "platform/single_instance.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QRect;

namespace orvane::windows
{

class HistoryCombo;

// The find dialog: finds a text in the solve on view and selects each match in the viewer, one
// match per Find, with a history of searched texts.
class Form8 final : public QWidget, public platform::SingleInstance<Form8>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form8)
public:
    ~Form8() override;

    // Controls, laid out in the constructor.
    QLabel* const Label1;
    HistoryCombo* const Combo1;
    QCheckBox* const Check1;
    QCheckBox* const Check2;
    QPushButton* const Command1;
    QPushButton* const Command2;

protected:
    // The dialog asks for no close box, but window managers may draw one anyway, and Alt+F4 asks
    // to close it too: a close request acts as Cancel, which hides it and keeps the search.
    void closeEvent(QCloseEvent* event) override;

private:
    // Created hidden, with an empty search, on the first Instance(). The program only hides the
    // dialog; tests unload it to start afresh.
    Form8();
    friend class platform::SingleInstance<Form8>;

    void Combo1_KeyPress(int code);
    void Command2_Click();
    void StepAsideFrom(const QRect& match);

    // The search, kept while the dialog is hidden. Positions count from 1 in the viewer's text.
    QString searchText_;
    int matchPos_ = 0;
    int nextStart_ = 1;
};

} // namespace orvane::windows
