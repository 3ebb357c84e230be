#pragma once

#include <QString>
#include <QStringList>

// The print server that the ctest fixture `print_server` runs for the tests requiring it (see
// platform.cmake): its queue is the default destination and writes each job to one PDF file.
namespace orvane::test_print_server
{

// Empty when the server runs; otherwise the reason it does not, for the test to skip with.
QString Unavailable();
QString Queue();
QString JobFile();

// Removes the last job's output, so that the next one is told apart from it.
void ForgetLastJob();
// Waits until the queue has finished every job; true when the last of them completed.
bool WaitForJobs(int timeoutMs = 30000);
// The text of the last job's document as pdftotext extracts it keeping the layout (each page
// ends with a form feed), or an explanation.
QString PrintedText();
// The number of pages of the last job's document, 0 when there is none.
int PrintedPages();
// Runs one of the print system's administration commands (lpadmin, cupsreject, ...) against the
// server; true on success.
bool Administer(const QString& program, const QStringList& arguments);

} // namespace orvane::test_print_server
