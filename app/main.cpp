#include <QApplication>

#include "shell/main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vantero::MainWindow window;
    window.show();
    return app.exec();
}
