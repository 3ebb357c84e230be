#pragma once

#include "database/collections.h"
#include "platform/single_instance.h"

#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QTimer;
class QPushButton;

namespace orvane::platform
{
class ListBox;
}

namespace orvane::windows
{

class HistoryCombo;

// The solve text search window: lists every title whose solve holds a text, with its number of
// matches and its first matching line, and opens a listed title in the solve viewer at its first
// match.
class Form6 final : public QWidget, public platform::SingleInstance<Form6>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Form6)
public:
    ~Form6() override;

    // A title found, as its row in List1 stands for it.
    struct Result {
        QString title;
        database::CollectionId collection = database::CollectionId::AtoK;
        qsizetype matches = 0;
        qsizetype firstMatch = 0; // in the solve's text, from 0
        QString firstLine;        // its solve's first line that holds a match, as its row shows it
    };

    // True while a search runs off the event thread.
    bool Searching() const { return search_ != nullptr; }
    // What the row of List1 at `row` stands for.
    Result ResultAt(int row) const;
    // How many first matching lines the results keep: one for each solve found, however many
    // titles share it.
    std::size_t LinesKept() const;

    // Controls, laid out in the constructor.
    HistoryCombo* const Combo1;
    QCheckBox* const Check1;
    platform::ListBox* const List1;
    QLabel* const Label1;
    QProgressBar* const ProgressBar1;
    QPushButton* const command1;

protected:
    // A close request acts as Cancel: it stops a running search and hides the window.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Search;

    // Created hidden on the first Instance(). The program only hides the window; tests unload it
    // to start afresh.
    Form6();
    friend class platform::SingleInstance<Form6>;

    void Combo1_KeyPress(int code);
    void List1_KeyPress(int code);
    void command1_Click();
    void StartSearch(const QString& text);
    // Sets the running search's stop flag and lets it end on its own thread.
    void StopSearch();
    // A search's thread has ended: its results are shown, unless it was stopped.
    void SearchEnded(unsigned number);
    // How many characters a row of List1 can show.
    qsizetype RowRoom() const;
    // Moves the bar to the part of the search done so far.
    void ShowProgress();
    void ShowResults();
    // Says in the status line how many matches the titles listed hold, and how many titles'
    // solves could not be read whole.
    void ShowOutcome(qsizetype matches, qsizetype notWhole);
    void OpenResult(int row);
    // The text of List1's row `row`, made when the row is shown.
    QString RowText(int row) const;

    struct Found;
    std::unique_ptr<Search> search_;
    std::vector<std::unique_ptr<Search>> stopping_; // stopped, their threads ending
    std::unique_ptr<Found> found_;                  // of the last search shown
    qsizetype rowRoom_ = 0;                         // the characters a row shows
    qsizetype searchedLength_ = 0;
    unsigned searchCount_ = 0;
    // Moves the bar while a search runs, ten times a second: often enough to be seen moving,
    // seldom enough that a screen reader, told of each value, keeps up.
    QTimer* const progressTimer_;
};

} // namespace orvane::windows
