#include "windows/startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return orvane::windows::RunProgram(application);
}
