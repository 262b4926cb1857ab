// Entry point of the planner.
#include "foundation/base/HeapSettings.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    heap::KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn.5 Professional"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vorn.5 Professional"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
