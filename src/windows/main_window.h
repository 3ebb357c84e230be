#pragma once

#include "database/collections.h"
#include "platform/single_instance.h"

#include <QMainWindow>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace orvane::platform
{
class ListBox;
}

namespace orvane::windows
{

class TabStrip;

// The main window: the title catalogues of both collections on two tabs, the commands that open
// the title search and the version window, and the only way to end the program.
class Form1 final : public QMainWindow, public platform::SingleInstance<Form1>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form1)
public:
    ~Form1() override;

    // The catalogue list of a collection: List1 for A to K, List2 for L to Z. The one place that
    // says which list holds which collection; other windows reach the catalogues through it.
    platform::ListBox* CatalogueList(database::CollectionId collection) const;

    // Asks "Do you wish to exit Orvane '97?" and ends the program at once on Yes.
    void ConfirmExit();

    // Controls, laid out in the constructor; the client area holds all but the menus.
    QWidget* const clientArea;
    QLabel* const Picture1;
    QGroupBox* const Frame1;
    QPushButton* const Command1;
    QPushButton* const Command2;
    TabStrip* const TabStrip1;
    platform::ListBox* const List1;
    platform::ListBox* const List2;

    QMenu* const Filemenu;
    QAction* const versioninfo;
    QAction* const noname;
    QAction* const exitds;
    QMenu* const options;
    QAction* const search;
    QAction* const searchtext;

protected:
    // Every close request, from the close box, Alt+F4 or the desktop, asks to exit and is then
    // refused: a Yes has ended the program by then.
    void closeEvent(QCloseEvent* event) override;

private:
    // Created hidden, with empty catalogues, on the first Instance(). The program never unloads it;
    // tests do, to start afresh.
    Form1();
    friend class platform::SingleInstance<Form1>;

    void TabStrip1_Click(int index);
    void OpenSelectedTitle(database::CollectionId collection);
};

} // namespace orvane::windows
