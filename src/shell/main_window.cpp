/*
 * Sets the window's title and its starting size, nothing more.
 */
#include "shell/main_window.hpp"

namespace vantero {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Vantero"));
    resize(1280, 800);
}

}  // namespace vantero
