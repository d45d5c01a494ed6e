// nibora2: the drawing program.
#include <QApplication>

#include "application.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nibora2"));
    nibora::ui::Application app;
    // When StartUp returns false, the program ends with code 0, without entering the event loop or
    // calling Finish.
    if (!app.StartUp(QApplication::arguments())) return 0;
    const int code = QApplication::exec();
    app.Finish();
    return code;
}
